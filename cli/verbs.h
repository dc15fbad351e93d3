// The verbs of gedenkor-cli. Each takes the arguments after its name and returns the
// exit status: 0 done, 1 a file or date error, 2 wrong arguments (a usage line on stderr).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/evaluation.h"

struct CliVerb {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};

const std::vector<CliVerb>& CliVerbs();

int RunCheckVerb(const std::vector<std::string>& args);
int RunExportIcsVerb(const std::vector<std::string>& args);
int RunImportVcardVerb(const std::vector<std::string>& args);
int RunCaldavPublishVerb(const std::vector<std::string>& args);
int RunImportCarddavVerb(const std::vector<std::string>& args);

// The options of the check verb. An empty path means GEDENKOR.DAT beside the program,
// no date means today's date of the system clock.
struct CheckArguments {
    std::string path;
    std::optional<CalendarDate> date;
};
// A date written YYYY-MM-DD that exists in the Gregorian calendar (year 1 to 9999).
std::optional<CalendarDate> ParseIsoDate(const std::string& text);
// False for arguments the verb does not take; error then holds the German reason.
bool ParseCheckArguments(const std::vector<std::string>& args, CheckArguments& out, std::string& error);
