/* The floor of a companion run: a static C program that reads the scheme file and exits. */
#include <stdio.h>

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  FILE *file = fopen(argv[1], "rb");
  if (!file) return 2;
  char buffer[65536];
  size_t total = 0;
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;) total += got;
  fclose(file);
  return total == 0 ? 1 : 0;
}
