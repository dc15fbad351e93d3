// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli-docs: a step of the build, never installed. Writes what the verb table says
// beside --help: gedenkor-cli(1) with its options parts written anew, and the completions.
//   gedenkor-cli-docs man PAGE.in OUT    gedenkor-cli-docs bash OUT    gedenkor-cli-docs zsh OUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/verb_docs.h"

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "gedenkor-cli-docs: %s\n", why.c_str());
    return 1;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    std::string text, why;
    if (what == "man" && argc == 4) {
        std::string page;
        if (!readFile(argv[2], page)) return fail(std::string("cannot read ") + argv[2]);
        if (!RewriteManualOptions(page, text, why)) return fail(std::string(argv[2]) + ": " + why);
    } else if (what == "bash" && argc == 3) {
        if (!BashCompletion(text, why)) return fail(why);
    } else if (what == "zsh" && argc == 3) {
        text = ZshCompletion();
    } else {
        return fail("usage: gedenkor-cli-docs man PAGE.in OUT | bash OUT | zsh OUT");
    }
    if (!writeFile(argv[argc - 1], text)) return fail(std::string("cannot write ") + argv[argc - 1]);
    return 0;
}
