// Writes the page's typed operations module: one TypeScript interface per record that crosses the
// bridge and the signature of every operation, read off the operation table at build time.
//
//   kel_tsgen OUTPUT.ts
//
// The file is rewritten only when its text changes, so an unchanged table does not rebuild the page.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/operations.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kel_tsgen OUTPUT.ts\n");
        return 2;
    }
    const auto module = kel::typescriptModule(kel::operations());
    if (!module) {
        std::fprintf(stderr, "kel_tsgen: %s\n", module.error().msg.c_str());
        return 1;
    }
    const std::string& text = *module;
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream old;
    old << in.rdbuf();
    if (in && old.str() == text) return 0;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "kel_tsgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
