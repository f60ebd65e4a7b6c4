// Compiled only to make the precompiled headers the test executables share;
// the program itself is never run.
int main() { return 0; }
