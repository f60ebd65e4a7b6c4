// A program that does nothing; its file carries a version note in the old
// comma form for the file-version test.
int main() { return 0; }
