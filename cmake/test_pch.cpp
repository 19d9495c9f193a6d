// The target that compiles the tests' precompiled header, an executable
// of nothing.
int main() { return 0; }
