# Sourced by the scripts that build the Windows release or check its record: which source is
# being built. A clone's top level gives its HEAD and whether its tree has changes. A source
# archive a release came with (Veilgate-<version>-source.tar.gz), unpacked, gives what its file
# SOURCE-COMMIT says: the commit, whether that tree had changes, SOURCE_DATE_EPOCH, the files of
# the tree the archive was made from and the very commit object, against whose tree the files
# are checked. Anything else (a folder inside another repository, whose commit is not this
# source's; a copy without SOURCE-COMMIT) is refused.

source_commit_file=SOURCE-COMMIT

# The archive's own git, in a folder of its own, whatever the builder's git configuration.
source_git() {
    GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_DIR=$source_git_dir \
        GIT_INDEX_FILE=$source_git_dir/index GIT_WORK_TREE=$PWD git "$@"
}

# Runs $2... as the author and committer of the commits made for a source archive with
# changes, at the time $1.
as_release_builder() {
    local when=$1
    shift
    GIT_AUTHOR_NAME=Veilgate GIT_AUTHOR_EMAIL=build@veilgate.invalid GIT_AUTHOR_DATE="$when +0000" \
        GIT_COMMITTER_NAME=Veilgate GIT_COMMITTER_EMAIL=build@veilgate.invalid \
        GIT_COMMITTER_DATE="$when +0000" "$@"
}

# Run at the tree's top, with a scratch folder $1 that outlives the build. Sets source_commit,
# source_tree ("clean" or "uncommitted changes"), source_changes (the changed files, listed),
# source_epoch (the SOURCE_DATE_EPOCH that fits the source) and what write_source_archive needs.
identify_source() {
    local top
    unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY
    if [ -f "$source_commit_file" ]; then
        identify_unpacked_archive "$1"
        return
    fi
    top=$(git rev-parse --show-toplevel 2>/dev/null || true)
    if [ -z "$top" ] || [ "$(realpath "$top")" != "$(pwd -P)" ]; then
        echo "Refused: $PWD is neither the top of a clone of Veilgate nor an unpacked source" \
            "archive of a release (which holds $source_commit_file)." >&2
        [ -z "$top" ] || echo "It lies inside the repository at $top, whose commit is not this source's." >&2
        exit 1
    fi
    source_git_dir=''
    source_commit=$(git rev-parse HEAD)
    source_changes=$(git --no-optional-locks status --porcelain)
    source_tree=clean
    [ -z "$source_changes" ] || source_tree="uncommitted changes"
    source_epoch=$(git log -1 --format=%ct)
}

identify_unpacked_archive() {
    local recorded tree
    source_commit=$(sed -n '/^$/q; s/^Commit: //p' "$source_commit_file")
    source_tree=$(sed -n '/^$/q; s/^Tree: //p' "$source_commit_file")
    source_epoch=$(sed -n '/^$/q; s/^Source-Date-Epoch: //p' "$source_commit_file")
    source_git_dir=$1/source-git
    rm -rf "$source_git_dir"
    git init -q --bare "$source_git_dir"
    source_object=$(sed '1,/^$/d' "$source_commit_file" | source_git hash-object -t commit -w --stdin)
    # The commit's tree again from its listing, to name what changed (its files' contents are
    # not needed for that).
    sed -n '/^$/q; /^Files:$/,/^[^ ]/{/^ /s/^ //p}' "$source_commit_file" |
        GIT_INDEX_FILE=$source_git_dir/recorded source_git update-index --add --index-info
    recorded=$(GIT_INDEX_FILE=$source_git_dir/recorded source_git write-tree --missing-ok)
    if ! [[ $source_commit =~ ^[0-9a-f]{40}$ && $source_epoch =~ ^[0-9]+$ ]] ||
        [ "$(source_git cat-file commit "$source_object" | sed -n '1s/^tree //p')" != "$recorded" ] ||
        { [ "$source_tree" = clean ] && [ "$source_object" != "$source_commit" ]; }; then
        echo "Refused: $source_commit_file does not describe the commit it holds." >&2
        exit 1
    fi
    # The files as git would take them from a clone (the tree's own .gitignore applies).
    source_git add -A -- . ":!/$source_commit_file"
    tree=$(source_git write-tree)
    source_changes=$(source_git diff-tree -r --name-status "$recorded" "$tree")
    if [ -n "$source_changes" ]; then
        source_tree="uncommitted changes"
        source_object=$(as_release_builder "${SOURCE_DATE_EPOCH:-$source_epoch}" \
            source_git commit-tree "$tree" -p "$source_object" -m "Changes to $source_commit")
    fi
}

# Writes the source archive $1 with every file under the folder $2/: the commit's (with the
# changes, when the tree has some), their times the commit's, and SOURCE-COMMIT, which lets the
# archive build by itself. Needs SOURCE_DATE_EPOCH.
write_source_archive() {
    local out=$1 prefix=$2 object=${source_object:-} git=(git)
    local info
    info=$(mktemp -d)
    if [ -n "$source_git_dir" ]; then
        git=(source_git)
    elif [ "$source_tree" = clean ]; then
        object=$source_commit
    else
        object=$(as_release_builder "$SOURCE_DATE_EPOCH" git stash create)
        # Untracked files alone leave no stash: the commit's files are the tree's.
        object=${object:-$source_commit}
    fi
    {
        echo "Commit: $source_commit"
        echo "Tree: $source_tree"
        echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH"
        echo "Files:"
        "${git[@]}" ls-tree -r --full-tree "$object" | sed 's/^/ /'
        echo
        "${git[@]}" cat-file commit "$object"
    } >"$info/$source_commit_file"
    chmod 644 "$info/$source_commit_file"
    # tar.umask fixed: the modes must not depend on the builder's git configuration.
    "${git[@]}" -c tar.umask=0002 archive --format=tar --prefix="$prefix/" \
        --add-file="$info/$source_commit_file" "$object" | gzip -9n >"$out"
    rm -rf "$info"
}
