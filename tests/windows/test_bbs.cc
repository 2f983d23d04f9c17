// A stand-in for the BBS in the Windows end-to-end table: it records the
// arguments it was started with, one to a line between brackets, in
// bbs-args.txt in the current directory, so the table can see the login
// keystrokes arrive as one argument after the command processor ran the
// batch file.
#include <cstdio>

int main(int argc, char** argv) {
  std::FILE* out = std::fopen("bbs-args.txt", "wb");
  if (out == nullptr) return 2;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "[%s]\n", argv[i]);
  return std::fclose(out) == 0 ? 0 : 2;
}
