// The game's folder found in the prefixes that Wine, Steam, Lutris and
// Bottles keep under the home folder, and the few files that name them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "editor/game_folder.h"
#include "editor/game_folder_wine.h"
#include "tests/engine_test_support.h"
#include "tests/wine_prefix_tree.h"

namespace {

// Each row of a table is named by its `name`.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& row) {
    // GoogleTest accepts only letters, digits and underscores in the name of a parameterised test
    // and wants the names within one suite to differ, so a row's name must keep to both rules. The
    // names become part of the full test name, which is what a filter matches.
    return row.param.name;
}

using editor::wine_prefixes::LutrisPrefix;
using editor::wine_prefixes::SteamLibraryFolders;
using std::chrono::minutes;
using testing_support::PrefixHome;

// ---- libraryfolders.vdf ------------------------------------------------------

struct VdfCase {
    const char* name;
    // A std::string and not a C string, because a row may hold a zero byte: "binary_bytes" is
    // built with an explicit length of 4 and starts with one.
    std::string vdf;
    // std::nullopt means that the text as a whole is refused. An empty vector means a well-formed
    // list that names no library, as in the row "no_libraries". The comparison in the test keeps
    // the two apart.
    std::optional<std::vector<std::string>> folders;
};

// GoogleTest finds this overload through the row's type when it prints a parameter. Without it a
// row would be shown as a dump of its raw bytes. It must stand in the same namespace as the type.
void PrintTo(const VdfCase& row, std::ostream* os) {
    *os << row.name;
}

class SteamLibraryFoldersTest : public testing::TestWithParam<VdfCase> {};

TEST_P(SteamLibraryFoldersTest, ListsTheLibrariesOfAWellFormedList) {
    EXPECT_EQ(SteamLibraryFolders(GetParam().vdf), GetParam().folders);
}

// As Steam writes it today: each library an object with its path and apps.
const std::string NewForm =
    "\"libraryfolders\"\n{\n"
    "\t\"contentstatsid\"\t\t\"-1234567890\"\n"
    "\t\"0\"\n\t{\n"
    "\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n"
    "\t\t\"label\"\t\t\"\"\n"
    "\t\t\"totalsize\"\t\t\"0\"\n"
    "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1234\"\n\t\t}\n"
    "\t}\n"
    "\t\"1\"\n\t{\n"
    "\t\t\"path\"\t\t\"/mnt/games/SteamLibrary\"\n"
    "\t\t\"apps\"\n\t\t{\n\t\t}\n"
    "\t}\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, SteamLibraryFoldersTest,
    testing::Values(
        VdfCase{"new_form", NewForm, {{"/home/u/.local/share/Steam", "/mnt/games/SteamLibrary"}}},
        VdfCase{"old_form",
                "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
                "\t\"ContentStatsID\"\t\t\"-1\"\n\t\"1\"\t\t\"/mnt/a\"\n\t\"2\"\t\t\"/mnt/b\"\n}\n",
                {{"/mnt/a", "/mnt/b"}}},
        VdfCase{"comments_and_conditions",
                "// written by Steam\n\"libraryfolders\" // the list\n{\n"
                "\t\"0\" { \"path\" \"/mnt/a\" [$LINUX] // a comment\n }\n}\n",
                {{"/mnt/a"}}},
        VdfCase{"escapes",
                "\"libraryfolders\" { \"0\" { \"path\" \"/mnt/a \\\"b\\\"\\\\c\\\\d\\te\" } }",
                {{"/mnt/a \"b\"\\c\\d\te"}}},
        VdfCase{"bare_strings", "libraryfolders { 0 { path /mnt/a } }", {{"/mnt/a"}}},
        VdfCase{"crlf_lines",
                "\"libraryfolders\"\r\n{\r\n\t\"0\"\r\n\t{\r\n\t\t\"path\"\t\"/mnt/a\"\r\n"
                "\t}\r\n}\r\n",
                {{"/mnt/a"}}},
        VdfCase{"japanese_path",
                "\"libraryfolders\" { \"0\" { \"path\" \"/mnt/ゲーム\" } }",
                {{"/mnt/ゲーム"}}},
        VdfCase{"path_keys_elsewhere_are_not_libraries",
                "\"libraryfolders\" { \"path\" \"/no1\" \"x\" { \"path\" \"/no2\" }"
                " \"0\" { \"apps\" { \"path\" \"/no3\" } \"PATH\" \"/mnt/a\" } }",
                {{"/mnt/a"}}},
        VdfCase{"no_libraries", "\"libraryfolders\" { }", std::vector<std::string>{}},
        VdfCase{"cut_short", NewForm.substr(0, NewForm.size() / 2), std::nullopt},
        VdfCase{"last_brace_missing", NewForm.substr(0, NewForm.rfind('}')), std::nullopt},
        VdfCase{"unterminated_string", "\"libraryfolders\" { \"0\" { \"path\" \"/mnt/a } }",
                std::nullopt},
        VdfCase{"one_brace_too_many", NewForm + "}\n", std::nullopt},
        VdfCase{"text_after_the_list", NewForm + "\"1\" \"/mnt/b\"\n", std::nullopt},
        VdfCase{"key_without_a_value", "\"libraryfolders\" { \"0\" { \"path\" } }", std::nullopt},
        VdfCase{"not_an_object", "\"libraryfolders\" \"/mnt/a\"", std::nullopt},
        VdfCase{"nested_without_end", "\"libraryfolders\"" + std::string(100, '{'), std::nullopt},
        VdfCase{"empty_text", "", std::nullopt},
        VdfCase{"binary_bytes", std::string("\0\x01\x02\"", 4), std::nullopt}),
    RowName<VdfCase>);

// ---- A Lutris game configuration ---------------------------------------------

struct YamlCase {
    const char* name;
    std::string yaml;
    // std::nullopt covers both a configuration that names no prefix under the game and one whose
    // value cannot be read. The table makes no difference between the two, and an empty value also
    // counts as none.
    std::optional<std::string> prefix;
};

void PrintTo(const YamlCase& row, std::ostream* os) {
    *os << row.name;
}

class LutrisPrefixTest : public testing::TestWithParam<YamlCase> {};

TEST_P(LutrisPrefixTest, ReadsThePrefixUnderGame) {
    EXPECT_EQ(LutrisPrefix(GetParam().yaml), GetParam().prefix);
}

// As Lutris writes a game's configuration: keys sorted, two spaces deep.
const std::string LutrisConfig =
    "game:\n"
    "  arch: win64\n"
    "  exe: /home/u/Games/nubiraka/drive_c/Games/Nubiraka/Nubiraka.exe\n"
    "  prefix: /home/u/Games/nubiraka\n"
    "  working_dir: /home/u/Games/nubiraka/drive_c/Games/Nubiraka\n"
    "game_slug: nubiraka\n"
    "name: Nubiraka\n"
    "requires: null\n"
    "script:\n"
    "  game:\n"
    "    prefix: /wrong\n"
    "slug: nubiraka\n"
    "system: {}\n"
    "wine:\n"
    "  prefix: /wrong\n"
    "  version: lutris-7.2-2\n";

// The folding rows follow YAML: a single line break inside a value becomes one space and drops the
// blanks around it, so "/My  " followed by an indented "Games/p" gives "/My Games/p". One empty
// line between the parts leaves one newline, so '/a', an empty line and 'b' give "/a\nb". A
// backslash at the end of a double-quoted line joins without a space, so "Ga" and "mes" give
// "Games". A hash starts a comment only after a blank, which is why /p#1 is kept whole while "/p #
// mine" gives /p.
INSTANTIATE_TEST_SUITE_P(
    Texts, LutrisPrefixTest,
    testing::Values(
        YamlCase{"as_lutris_writes_it", LutrisConfig, "/home/u/Games/nubiraka"},
        YamlCase{"game_not_first", "name: N\nwine:\n  version: x\ngame:\n  prefix: /p\n", "/p"},
        YamlCase{"four_spaces_deep", "game:\n    exe: /x.exe\n    prefix: /p\n", "/p"},
        YamlCase{"blank_and_comment_lines", "game:\n\n  # mine\n  exe: /x.exe\n\n  prefix: /p\n",
                 "/p"},
        YamlCase{"comment_after_the_value", "game:\n  prefix: /p # mine\n", "/p"},
        YamlCase{"hash_inside_the_value", "game:\n  prefix: /p#1\n", "/p#1"},
        YamlCase{"spaces_inside_the_value", "game:\n  prefix: /My Games/p  \n", "/My Games/p"},
        YamlCase{"japanese_path", "game:\n  prefix: /home/u/ゲーム\n", "/home/u/ゲーム"},
        YamlCase{"home_folder_kept", "game:\n  prefix: ~/Games/p\n", "~/Games/p"},
        YamlCase{"crlf_and_byte_order_mark", "\xEF\xBB\xBFgame:\r\n  prefix: /p\r\n", "/p"},
        YamlCase{"plain_value_folded", "game:\n  prefix: /My\n    Games/p\n  exe: /x\n",
                 "/My Games/p"},
        YamlCase{"plain_value_on_the_next_line", "game:\n  prefix:\n    /p\n", "/p"},
        YamlCase{"single_quoted", "game:\n  prefix: '/it''s #1'\n", "/it's #1"},
        YamlCase{"single_quoted_then_a_comment", "game:\n  prefix: '/p' # mine\n", "/p"},
        YamlCase{"double_quoted_escapes",
                 "game:\n  prefix: \"/home/\\u30CC\\u30D3\\u30E9\\u30AB/\\\"x\\\"\\\\y\\x41\"\n",
                 "/home/ヌビラカ/\"x\"\\yA"},
        YamlCase{"double_quoted_beyond_the_bmp", "game:\n  prefix: \"/\\U0001F600\"\n", "/😀"},
        YamlCase{"double_quoted_joined_by_a_backslash",
                 "game:\n  prefix: \"/home/u/Ga\\\n    mes/p\"\n", "/home/u/Games/p"},
        YamlCase{"double_quoted_folded", "game:\n  prefix: \"/My  \n    Games/p\"\n",
                 "/My Games/p"},
        YamlCase{"quoted_empty_line_kept", "game:\n  prefix: '/a\n\n    b'\n", "/a\nb"},
        YamlCase{"only_under_another_key", "wine:\n  prefix: /p\n", std::nullopt},
        YamlCase{"at_the_top_level", "game: {}\nprefix: /p\n", std::nullopt},
        YamlCase{"deeper_under_game", "game:\n  sub:\n    prefix: /p\n", std::nullopt},
        YamlCase{"indented_game", "script:\n  game:\n    prefix: /p\n", std::nullopt},
        YamlCase{"longer_key_name", "game:\n  prefixes: /p\n  prefix_arch: /q\n", std::nullopt},
        YamlCase{"tab_indented", "game:\n\tprefix: /p\n", std::nullopt},
        YamlCase{"no_game", "name: N\n", std::nullopt},
        YamlCase{"empty_value", "game:\n  prefix:\n  exe: /x\n", std::nullopt},
        YamlCase{"empty_quoted_value", "game:\n  prefix: ''\n", std::nullopt},
        YamlCase{"unterminated_double_quote", "game:\n  prefix: \"/p\n  exe: /x\n", std::nullopt},
        YamlCase{"unterminated_single_quote", "game:\n  prefix: '/p\n", std::nullopt},
        YamlCase{"text_after_the_quote", "game:\n  prefix: '/p' q\n", std::nullopt},
        YamlCase{"unknown_escape", "game:\n  prefix: \"/p\\q\"\n", std::nullopt},
        YamlCase{"short_unicode_escape", "game:\n  prefix: \"/p\\u30\"\n", std::nullopt},
        YamlCase{"mapping_as_the_value", "game:\n  prefix: a: b\n", std::nullopt},
        YamlCase{"block_scalar", "game:\n  prefix: |\n    /p\n", std::nullopt},
        YamlCase{"alias", "game:\n  prefix: *p\n", std::nullopt},
        YamlCase{"empty_text", "", std::nullopt}),
    RowName<YamlCase>);

// ---- The prefixes in a home folder -------------------------------------------

// The game's folder as the editor finds it at start-up.
std::optional<std::string> Found() {
    // The search takes no arguments: it goes by the environment and the files as they are at the
    // moment of the call. A test must therefore finish its set-up before it calls this, and may
    // change the set-up and call again.
    return editor::GameFolder();
}

// The members after the prefix have defaults, so a row stops at the last one it needs. The order
// of the members matters, because a row that sets only a later one has to fill those before it
// with {}.
struct LayoutCase {
    const char* name;
    std::string prefix;  // relative to the home folder
    // Files written there first, "@HOME@" standing for the home folder.
    std::vector<std::pair<std::string, std::string>> files = {};
    // Links made there first: the target, then where the link stands.
    std::vector<std::pair<std::string, std::string>> links = {};
    // Environment variables naming folders in the home folder.
    std::vector<std::pair<const char*, std::string>> variables = {};
    // When false, the search must give nothing, although the prefix with the game is still created
    // at the given place.
    bool found = true;
};

void PrintTo(const LayoutCase& row, std::ostream* os) {
    *os << row.name;
}

class LauncherLayoutTest : public testing::TestWithParam<LayoutCase> {};

// Each round searches from the start again and replaces one marker, 6 being the length of
// "@HOME@", until find gives npos. The home path itself must not contain the marker, or the loop
// would not end.
std::string WithHome(std::string text, const std::string& home) {
    for (std::size_t at; (at = text.find("@HOME@")) != std::string::npos;)
        text.replace(at, 6, home);
    return text;
}

// The set-up runs in the order files, links, variables, prefix, and the search comes last. The
// prefix is added in the same way for rows that expect a miss, so such a row fails to find the
// game because of where the prefix lies or what names it, not because the game is absent.
TEST_P(LauncherLayoutTest, FindsTheGameInEachLaunchersPrefixes) {
    PrefixHome home;
    for (const auto& [relative, text] : GetParam().files)
        home.Write(relative, WithHome(text, home.Utf8Of("")));
    // The targets in the table are relative, and a symbolic link resolves such a target from the
    // folder it stands in. From .local/share/Steam/steamapps it takes four steps up to reach the
    // home folder, hence "../../../../Big/compatdata". The target need not exist yet when the link
    // is made.
    for (const auto& [target, at] : GetParam().links)
        home.Link(target, at);
    // The table gives folders relative to the home folder, but the variable receives the full
    // path: a relative XDG folder is ignored, as the last test of the file shows. The final 1
    // makes setenv replace a value that is already set.
    for (const auto& [variable, relative] : GetParam().variables)
        setenv(variable, home.Utf8Of(relative).c_str(), 1);
    home.AddPrefix(GetParam().prefix, "Nubiraka");
    // Both branches must share a type for the conditional operator: the wrapped string makes it an
    // optional, to which std::nullopt converts.
    EXPECT_EQ(Found(), GetParam().found
                           ? std::optional(home.GameFolderOf(GetParam().prefix, "Nubiraka"))
                           : std::nullopt);
}

// Relative to a Steam root or library folder, so the rows put such a folder and a slash before it.
const std::string Compat = "steamapps/compatdata/1234/pfx";

// Writes the newer form, one object for each library, numbered from "0" in the order given. The
// paths go in as they are, without escaping, so a path with a quote or a backslash would not read
// back as the same text.
std::string VdfListing(const std::vector<std::string>& libraries) {
    std::string vdf = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        vdf += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + libraries[i] +
               "\"\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n";
    }
    return vdf + "}\n";
}

const std::string LocalSteam = ".local/share/Steam";
// Built from LocalSteam when the program starts. Constants of one source file are initialised in
// the order of their definitions, so this one has to stay below LocalSteam.
const std::string LocalVdf = LocalSteam + "/steamapps/libraryfolders.vdf";

// The prefix is written as a plain YAML value without quotes. A path containing a blank followed
// by a hash, or a colon followed by a blank, would therefore be read differently and must not be
// passed.
std::string LutrisNaming(const std::string& prefix) {
    return "game:\n  exe: " + prefix + "/drive_c/Games/Nubiraka/Nubiraka.exe\n  prefix: " + prefix +
           "\nname: Nubiraka\nrunner: wine\n";
}

// Several rows differ from a neighbour in one point. "not_where_a_launcher_keeps_one" uses the
// same Prefixes/nubiraka as the Lutris rows but has no file that names it, and it expects a miss;
// so those rows pass because the configuration was read. "lutris_other_files_not_read" has the
// right text in a file ending in .yml~, a name that must not be taken for a configuration.
// "steam_pfx_deeper_not_looked_for" puts one extra folder between the number and pfx.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LauncherLayoutTest,
    testing::Values(
        LayoutCase{"wine_in_the_home_folder", ".wine"},
        LayoutCase{"steam_dot_steam", ".steam/steam/" + Compat},
        LayoutCase{"steam_dot_steam_a_link",
                   "SteamElsewhere/" + Compat,
                   {},
                   {{"../SteamElsewhere", ".steam/steam"}}},
        LayoutCase{"steam_local_share", LocalSteam + "/" + Compat},
        LayoutCase{
            "steam_in_xdg_data_home", "data/Steam/" + Compat, {}, {}, {{"XDG_DATA_HOME", "data"}}},
        LayoutCase{"steam_flatpak",
                   ".var/app/com.valvesoftware.Steam/.local/share/Steam/" + Compat},
        LayoutCase{"steam_library_listed",
                   "Drive/SteamLibrary/" + Compat,
                   {{LocalVdf, VdfListing({"@HOME@/" + LocalSteam, "@HOME@/Drive/SteamLibrary"})}}},
        LayoutCase{"steam_library_listed_in_the_old_form",
                   "Drive/SteamLibrary/" + Compat,
                   {{LocalVdf,
                     "\"LibraryFolders\"\n{\n\t\"ContentStatsID\"\t\"-1\"\n"
                     "\t\"1\"\t\t\"@HOME@/Drive/SteamLibrary\"\n}\n"}}},
        LayoutCase{"steam_library_listed_by_the_flatpak",
                   "Drive/SteamLibrary/" + Compat,
                   {{".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/"
                     "libraryfolders.vdf",
                     VdfListing({"@HOME@/Drive/SteamLibrary"})}}},
        LayoutCase{"steam_compatdata_a_link",
                   "Big/compatdata/1234/pfx",
                   {},
                   {{"../../../../Big/compatdata", LocalSteam + "/steamapps/compatdata"}}},
        LayoutCase{"steam_pfx_deeper_not_looked_for",
                   LocalSteam + "/steamapps/compatdata/1234/x/pfx",
                   {},
                   {},
                   {},
                   false},
        LayoutCase{"lutris_config",
                   "Prefixes/nubiraka",
                   {{".config/lutris/games/nubiraka-1700000000.yml",
                     LutrisNaming("@HOME@/Prefixes/nubiraka")}}},
        LayoutCase{
            "lutris_config_yaml_extension",
            "Prefixes/nubiraka",
            {{".config/lutris/games/nubiraka.yaml", LutrisNaming("@HOME@/Prefixes/nubiraka")}}},
        LayoutCase{
            "lutris_data",
            "Prefixes/nubiraka",
            {{".local/share/lutris/games/nubiraka.yml", LutrisNaming("@HOME@/Prefixes/nubiraka")}}},
        LayoutCase{"lutris_in_xdg_config_home",
                   "Prefixes/nubiraka",
                   {{"conf/lutris/games/nubiraka.yml", LutrisNaming("@HOME@/Prefixes/nubiraka")}},
                   {},
                   {{"XDG_CONFIG_HOME", "conf"}}},
        LayoutCase{"lutris_prefix_from_the_home_folder",
                   "Prefixes/nubiraka",
                   {{".config/lutris/games/nubiraka.yml", LutrisNaming("~/Prefixes/nubiraka")}}},
        LayoutCase{"lutris_default_games_folder", "Games/nubiraka"},
        LayoutCase{"lutris_prefix_elsewhere_in_the_file_not_taken",
                   "Prefixes/nubiraka",
                   {{".config/lutris/games/nubiraka.yml",
                     "game:\n  exe: /x.exe\nwine:\n  prefix: @HOME@/Prefixes/nubiraka\n"}},
                   {},
                   {},
                   false},
        LayoutCase{
            "lutris_other_files_not_read",
            "Prefixes/nubiraka",
            {{".config/lutris/games/nubiraka.yml~", LutrisNaming("@HOME@/Prefixes/nubiraka")}},
            {},
            {},
            false},
        LayoutCase{"bottles", ".local/share/bottles/bottles/Nubiraka"},
        LayoutCase{"bottles_in_xdg_data_home",
                   "data/bottles/bottles/Nubiraka",
                   {},
                   {},
                   {{"XDG_DATA_HOME", "data"}}},
        LayoutCase{"bottles_flatpak",
                   ".var/app/com.usebottles.bottles/data/bottles/bottles/Nubiraka"},
        LayoutCase{"not_where_a_launcher_keeps_one", "Prefixes/nubiraka", {}, {}, {}, false}),
    RowName<LayoutCase>);

// Two prefixes that both have the game: the one used last is taken, whichever it is.
class MostRecentTest : public testing::Test {
protected:
    // Ages the two user.reg files and says which prefix's folder is found.
    void ExpectTheMoreRecentOf(const std::string& a, const std::string& b) {
        // Both orders are tried on the same two prefixes. A search that simply took the first or
        // the last one it came upon would pass one round and fail the other.
        for (const bool aIsNewer : {true, false}) {
            SCOPED_TRACE(aIsNewer ? a + " newer" : b + " newer");
            // The age of user.reg stands for when the prefix was last used. In the first round a
            // is 5 minutes old and b 50, so a is expected; in the second the ages are swapped and
            // b is expected.
            testing_support::SetModifiedAgo(home.Path(a + "/user.reg"), minutes{aIsNewer ? 5 : 50});
            testing_support::SetModifiedAgo(home.Path(b + "/user.reg"), minutes{aIsNewer ? 50 : 5});
            // The folder names are fixed here, so a caller must have added the prefix a with the
            // game folder "A" and b with "B" beforehand.
            EXPECT_EQ(Found(), aIsNewer ? home.GameFolderOf(a, "A") : home.GameFolderOf(b, "B"));
        }
    }

    // GoogleTest builds a new fixture object for each test, so every test here starts with a home
    // of its own.
    PrefixHome home;
};

TEST_F(MostRecentTest, OfTwoSteamLibraries) {
    // Neither library lies in a place where Steam is looked for by default, so both are reached
    // through this listing alone. It has to be in place before the search runs.
    home.Write(LocalVdf, VdfListing({home.Utf8Of("Library1"), home.Utf8Of("Library2")}));
    home.AddPrefix("Library1/steamapps/compatdata/10/pfx", "A");
    home.AddPrefix("Library2/steamapps/compatdata/20/pfx", "B");
    ExpectTheMoreRecentOf("Library1/steamapps/compatdata/10/pfx",
                          "Library2/steamapps/compatdata/20/pfx");
}

// No library list is written here: the Steam root is searched for prefixes by itself, and two
// numbered folders below it are told apart by age.
TEST_F(MostRecentTest, OfTwoGamesInOneLibrary) {
    home.AddPrefix(LocalSteam + "/steamapps/compatdata/10/pfx", "A");
    home.AddPrefix(LocalSteam + "/steamapps/compatdata/20/pfx", "B");
    ExpectTheMoreRecentOf(LocalSteam + "/steamapps/compatdata/10/pfx",
                          LocalSteam + "/steamapps/compatdata/20/pfx");
}

TEST_F(MostRecentTest, OfTwoLaunchers) {
    // The configuration is what leads to Prefixes/a, while the Bottles prefix is found by its
    // location. The ages are thus compared across launchers and not just within one.
    home.Write(".config/lutris/games/nubiraka.yml", LutrisNaming(home.Utf8Of("Prefixes/a")));
    home.AddPrefix("Prefixes/a", "A");
    home.AddPrefix(".local/share/bottles/bottles/B", "B");
    ExpectTheMoreRecentOf("Prefixes/a", ".local/share/bottles/bottles/B");
}

TEST_F(MostRecentTest, OfWineAndSteam) {
    home.AddPrefix(".wine", "A");
    home.AddPrefix(LocalSteam + "/" + Compat, "B");
    ExpectTheMoreRecentOf(".wine", LocalSteam + "/" + Compat);
}

class LookupTest : public testing::Test {
protected:
    PrefixHome home;
};

// The named prefix is 500 minutes old against 1 and 2 for the others, so choosing by age would
// give "B". The expected "A" shows that WINEPREFIX is settled before any ages are compared.
TEST_F(LookupTest, WineprefixComesFirstEvenWhenOlder) {
    home.AddPrefix("Named", "A", minutes{500});
    home.AddPrefix(LocalSteam + "/" + Compat, "B", minutes{1});
    home.AddPrefix(".wine", "C", minutes{2});
    setenv("WINEPREFIX", home.Utf8Of("Named").c_str(), 1);
    EXPECT_EQ(Found(), home.GameFolderOf("Named", "A"));
}

TEST_F(LookupTest, WithoutTheGameInWineprefixTheMostRecentOtherIsTaken) {
    home.Write("Named/user.reg", testing_support::UserRegWithoutTheGame());
    home.AddPrefix(".wine", "A", minutes{20});
    home.AddPrefix(LocalSteam + "/" + Compat, "B", minutes{10});
    // None of these values leads to the game: the first names a folder whose user.reg lacks it,
    // the second a folder that does not exist. The search must then go on as usual, where "B" at
    // 10 minutes wins over "A" at 20.
    for (const std::string& wineprefix :
         {home.Utf8Of("Named"), home.Utf8Of("Missing"), std::string()}) {
        SCOPED_TRACE(wineprefix);
        setenv("WINEPREFIX", wineprefix.c_str(), 1);
        EXPECT_EQ(Found(), home.GameFolderOf(LocalSteam + "/" + Compat, "B"));
    }
}

// "Has it": a user.reg without the game's key, or whose folder is gone, is
// passed over for an older one that gives a folder.
TEST_F(LookupTest, AMoreRecentPrefixWithoutTheGameIsPassedOver) {
    home.AddPrefix(".wine", "A", minutes{30});
    home.Write(LocalSteam + "/steamapps/compatdata/10/pfx/user.reg",
               testing_support::UserRegWithoutTheGame());
    // This prefix does name a game folder in its registry file and, at 1 minute, is newer than
    // .wine at 30. It drops out only because the folder is removed next.
    home.AddPrefix(LocalSteam + "/steamapps/compatdata/20/pfx", "Gone", minutes{1});
    // This call deletes a folder only when it is empty and throws otherwise, so the game folder
    // made by AddPrefix has to be empty for this test to work.
    std::filesystem::remove(
        home.Path(LocalSteam + "/steamapps/compatdata/20/pfx/drive_c/Games/Gone"));
    EXPECT_EQ(Found(), home.GameFolderOf(".wine", "A"));
}

TEST_F(LookupTest, AMissingUserRegIsSkipped) {
    home.AddPrefix(".wine", "A", minutes{30});
    home.AddPrefix(".local/share/bottles/bottles/B", "B", minutes{1});
    // Two shapes of the same gap: here a complete prefix loses its user.reg, and below a pfx
    // folder is created that never had one. Neither may stop the search from reaching .wine.
    std::filesystem::remove(home.Path(".local/share/bottles/bottles/B/user.reg"));
    std::filesystem::create_directories(home.Path(LocalSteam + "/steamapps/compatdata/10/pfx"));
    EXPECT_EQ(Found(), home.GameFolderOf(".wine", "A"));
}

TEST_F(LookupTest, AnUnreadableUserRegIsSkipped) {
    home.AddPrefix(".wine", "A", minutes{30});
    home.AddPrefix(".local/share/bottles/bottles/B", "B", minutes{1});
    const std::filesystem::path unreadable = home.Path(".local/share/bottles/bottles/B/user.reg");
    // Taking away the permissions leaves the file in place with its name, so this is a different
    // case from the missing file above: it is there but cannot be opened.
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    testing_support::SetModifiedAgo(unreadable, minutes{1});
    // Permission bits do not hold back a process that runs as root, which could still read the
    // file and would find the newer "B". The check therefore goes through RunUnprivileged.
    testing_support::RunUnprivileged({},
                                     [&] { EXPECT_EQ(Found(), home.GameFolderOf(".wine", "A")); });
}

// "B" is the newer of the two, so a search that used the readable part of the cut list would
// return it. The older "A" is expected because the Steam root is searched whether or not its list
// can be read.
TEST_F(LookupTest, AMalformedLibraryListIsSkippedButItsRootIsNot) {
    home.AddPrefix(LocalSteam + "/steamapps/compatdata/10/pfx", "A", minutes{30});
    home.AddPrefix("Library2/steamapps/compatdata/20/pfx", "B", minutes{1});
    const std::string listing = VdfListing({home.Utf8Of(LocalSteam), home.Utf8Of("Library2")});
    // Cut after the second library's path: what is there names it, but the list is not whole.
    home.Write(LocalVdf, listing.substr(0, listing.find("Library2") + 10));
    EXPECT_EQ(Found(), home.GameFolderOf(LocalSteam + "/steamapps/compatdata/10/pfx", "A"));
}

TEST_F(LookupTest, AMalformedGameConfigurationIsSkipped) {
    home.AddPrefix("Prefixes/a", "A", minutes{1});
    home.AddPrefix("Prefixes/b", "B", minutes{30});
    // The quote opened before the path is never closed, so the file gives no prefix even though
    // the path can be seen in it. That leaves b, read from the other file, although a is newer: 1
    // minute against 30.
    home.Write(".config/lutris/games/a.yml",
               "game:\n  prefix: \"" + home.Utf8Of("Prefixes/a") + "\n  exe: /x.exe\n");
    home.Write(".config/lutris/games/b.yml", LutrisNaming(home.Utf8Of("Prefixes/b")));
    EXPECT_EQ(Found(), home.GameFolderOf("Prefixes/b", "B"));
}

// Both places are ones the search does look in, and both have a user.reg, so the empty result
// comes from what those files lack and not from the location.
TEST_F(LookupTest, NothingWithoutTheGame) {
    home.Write(".wine/user.reg", testing_support::UserRegWithoutTheGame());
    home.Write(LocalSteam + "/steamapps/compatdata/10/pfx/user.reg",
               testing_support::UserRegWithoutTheGame());
    EXPECT_EQ(Found(), std::nullopt);
}

TEST_F(LookupTest, NothingWithoutAHomeFolderOrWineprefix) {
    home.AddPrefix(".wine", "A");
    // The prefix with the game stays on the disk; what is taken away is the variable through which
    // .wine is located.
    unsetenv("HOME");
    EXPECT_EQ(Found(), std::nullopt);
}

TEST_F(LookupTest, TheHomeAndXdgFoldersFromTheEnvironment) {
    using editor::wine_prefixes::HomesFromEnvironment;
    // HOME has to be set before the first call, since the results below are dereferenced without a
    // check. The two XDG variables must still be unset at this point for the defaults under HOME
    // to appear.
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(HomesFromEnvironment()->DataHome, "/home/u/.local/share");
    EXPECT_EQ(HomesFromEnvironment()->ConfigHome, "/home/u/.config");
    // A full path in either variable replaces the default altogether: HOME is no longer part of
    // the result, and nothing such as .local/share is appended.
    setenv("XDG_DATA_HOME", "/data", 1);
    setenv("XDG_CONFIG_HOME", "/conf", 1);
    EXPECT_EQ(HomesFromEnvironment()->DataHome, "/data");
    EXPECT_EQ(HomesFromEnvironment()->ConfigHome, "/conf");
    // Relative or empty ones are not to be used.
    setenv("XDG_DATA_HOME", "data", 1);
    setenv("XDG_CONFIG_HOME", "", 1);
    // The relative value is neither used as it stands nor joined to HOME; the result is the same
    // default as before the variables were set.
    EXPECT_EQ(HomesFromEnvironment()->DataHome, "/home/u/.local/share");
    EXPECT_EQ(HomesFromEnvironment()->ConfigHome, "/home/u/.config");
}

}  // namespace
