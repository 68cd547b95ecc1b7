#include <cstdio>

int main() {
    printf("Velmora 0.93 UCI based on Brantle 2.0\n");
    return 0;
}
