// Desktop entry point of the game; grows into the real start-up as the application layer lands.
#include <cstdio>
int main() { std::puts("kelvaro: engine not built yet"); return 0; }
