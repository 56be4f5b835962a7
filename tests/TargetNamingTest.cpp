// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "targets/TargetNaming.h"

namespace quorvel {
namespace {

// Checks MakeTargetName against a table of paths. "_en" goes before the first dot of the last path
// component, so dots in folder names do not count. A dot that opens the file name is passed over,
// and a name with no later dot gets "_en" at its end.
TEST(MakeTargetName, InsertsEnBeforeTheFirstDotOfTheFileName) {
    const struct {
        const char* source;
        const char* target;
    } cases[] = {
        {"/home/li/names.txt", "/home/li/names_en.txt"},
        {"/home/li.wei/names.txt", "/home/li.wei/names_en.txt"},
        {"/srv/v1.2/a.b/names.txt", "/srv/v1.2/a.b/names_en.txt"},
        {"names.2024.txt", "names_en.2024.txt"},
        {"/home/li/names", "/home/li/names_en"},
        {"/home/li.wei/names", "/home/li.wei/names_en"},
        {"/home/li/.names", "/home/li/.names_en"},
        {"/home/li/.names.txt", "/home/li/.names_en.txt"},
        {"/home/li/名单.txt", "/home/li/名单_en.txt"},
        {"names.", "names_en."},
        {"", "_en"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeTargetName(c.source), c.target) << c.source;
}

}  // namespace
}  // namespace quorvel
