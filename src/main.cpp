// The velmar program; the command line comes with the runner.
int main() { return 0; }
