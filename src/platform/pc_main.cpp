// Entry point placeholder: the platform area replaces it.
int main() { return 0; }
