// velmar_make_manual TEMPLATE OUT DATE: writes the velmar(6) manual page. The page's
// prose is TEMPLATE (velmar.6.in); its OPTIONS come from the command line's own table of
// options, so the manual lists every option with the range the program checks, as
// --help does, and cannot drift from either.
//
// In TEMPLATE, a line "@OPTIONS@" becomes the options, and "@VERSION@" and "@DATE@"
// (anywhere) the program's version text and DATE.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/runtime/command_line.h"

namespace {

// Text as roff prints it: backslashes and hyphens escaped, and a line that would start
// with a control character made plain.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

// ".TP" entries: "-h, --help" in bold, the value's placeholder in italics, then the text.
std::string optionsSection() {
    std::string out;
    for (const velmar::OptionHelp& option : velmar::commandLineOptions()) {
        std::string names;
        std::istringstream parts(option.names);
        for (std::string name; parts >> name;) {
            if (name.back() == ',') name.pop_back();
            if (!names.empty()) names += ", ";
            names += "\\fB" + roff(name) + "\\fR";
        }
        out += ".TP\n" + names;
        if (!option.value.empty()) out += " \\fI" + roff(option.value) + "\\fR";
        out += "\n" + roff(option.text) + "\n";
    }
    return out;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmar_make_manual TEMPLATE OUT DATE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "velmar_make_manual: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream page;
    for (std::string line; std::getline(in, line);) {
        page << (line == "@OPTIONS@" ? optionsSection() : line + "\n");
    }
    std::string text = page.str();
    replaceAll(text, "@VERSION@", velmar::versionText());
    replaceAll(text, "@DATE@", argv[3]);
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "velmar_make_manual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
