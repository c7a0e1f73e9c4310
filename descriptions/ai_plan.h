// The computer opponent's plan "Default.ai": named groups of unit types,
// then steps, each a block of conditions ("#REQ") and actions ("#TODO")
// closed by "#ENDREQ". Every nation reads it at the end of its description
// file, with that file's identifiers, so each holds the same plan in terms
// of its own types and upgrades.
#pragma once

#include <string>
#include <vector>

struct Nation;
class NameIndex;

// Reads the plan at path into the nation's plan fields, resolving type and
// upgrade identifiers against the first typeCount / upgradeCount entries of
// the tables. A file that cannot be opened is reported and leaves the plan
// as it was; otherwise the old plan is emptied first. Problems are reported
// through the loaders' box and reading goes on: an entry whose identifier
// is unknown is dropped, groups past 32 and steps past 256 are refused,
// numbers are held to their fields (amounts 0..65535, percentages 0..100).
void LoadAiPlan(const char* path, Nation& nation, const std::vector<std::string>& typeIds, int typeCount,
                const std::vector<std::string>& upgradeIds, int upgradeCount);
// The same with the whole tables, and indexes of them the caller keeps.
void LoadAiPlan(const char* path, Nation& nation, const std::vector<std::string>& typeIds, const NameIndex& typeAt,
                const std::vector<std::string>& upgradeIds, const NameIndex& upgradeAt);
