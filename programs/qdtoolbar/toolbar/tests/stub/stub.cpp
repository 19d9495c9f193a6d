// A stand-in for a program the toolbar starts: appends one line to the file
// named by QDTOOLBAR_STUB_LOG with its name, its current directory and its
// arguments, separated by tabs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  const char* log = std::getenv("QDTOOLBAR_STUB_LOG");
  if (!log) return 1;
  std::string line = std::filesystem::path(argv[0]).filename().string();
  line += '\t' + std::filesystem::current_path().string();
  for (int i = 1; i < argc; ++i) line += '\t' + std::string(argv[i]);
  line += '\n';
  std::FILE* f = std::fopen(log, "a");
  if (!f) return 1;
  std::fputs(line.c_str(), f);
  std::fclose(f);
  return 0;
}
