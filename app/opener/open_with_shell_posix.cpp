#include "norr/codepage.h"
#include "opener/open_as_session_user_posix.h"
#include "opener/open_with_shell.h"

bool OpenWithShell(const std::u16string& address) {
    return OpenAsSessionUser(XdgOpenPath, norr::EncodeCodePage(address, norr::CodePageUTF8));
}
