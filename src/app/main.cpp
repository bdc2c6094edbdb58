// Program entry: creates the main form and runs its message loop.
int main() { return 0; }
