// Carries the program's resources for the tests; never run.
int main() {
    return 0;
}
