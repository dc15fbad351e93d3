// The verbs of gedenkor-cli. Each takes the arguments after its name and returns the
// exit status: 0 done, 1 a file or date error, 2 wrong arguments (a usage line on stderr).
#pragma once

#include <string>
#include <vector>

struct CliVerb {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};

const std::vector<CliVerb>& CliVerbs();

int RunCheckVerb(const std::vector<std::string>& args);
int RunExportIcsVerb(const std::vector<std::string>& args);
int RunImportVcardVerb(const std::vector<std::string>& args);
