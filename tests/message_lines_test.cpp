// The longer boxes break their lines where a phrase ends: no line is wider
// than a message box draws without wrapping it (which would cut a word in
// two), and no text holds a stray double space.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "editor/command_line.h"
#include "editor/form_view.h"
#include "engine/messages.h"
#include "engine/save_file.h"
#include "engine/system_error.h"
#include "fixture/save_fixture.h"
#include "tests/form_test.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using editor::MenuItem;

// Columns as a terminal counts them: a Japanese character takes two, a tab
// goes on to the next multiple of eight.
std::size_t ColumnsOf(std::string_view line) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < line.size();) {
        const auto lead = static_cast<unsigned char>(line[at]);
        if (lead == '\t') {
            columns = (columns / 8 + 1) * 8;
            ++at;
        } else if (lead < 0x80) {
            ++columns;
            ++at;
        } else {
            columns += 2;
            at += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        }
    }
    return columns;
}

// Wine's box wraps a line wider than about 265 pixels, 22 Japanese
// characters of its font: a line of 42 columns stays whole there, and in
// the wider boxes of Windows and Qt.
constexpr std::size_t WidestLine = 42;

std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

void ExpectPhrasedLines(const std::string& what, const std::string& text) {
    SCOPED_TRACE(what + ": " + text);
    for (const std::string_view line : LinesOf(text)) {
        // An indent may be two spaces; nothing after it.
        const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
        EXPECT_EQ(line.find("  ", indent), std::string_view::npos) << "a double space: " << line;
        EXPECT_LE(ColumnsOf(line), WidestLine) << "wraps inside a word: " << line;
        EXPECT_FALSE(line.ends_with(' ')) << "a space before the break: " << line;
    }
}

class MessageLines : public testing_support::FormTest {
protected:
    std::string OnlyMessage() const {
        EXPECT_EQ(recorder.Messages().size(), 1u);
        return recorder.Messages().empty() ? std::string() : recorder.Messages()[0].Text;
    }
    const std::string save = dir.File("ヌビラカSA.QXD");
};

TEST_F(MessageLines, TheLongerBoxesBreakAtPhrasesAndHoldNoDoubleSpace) {
    fixture::SaveFixture::Standard().WriteTo(save);
    form.Select(save);
    ASSERT_TRUE(recorder.Messages().empty());

    form.Commands().MenuItemClick(MenuItem::About);
    ExpectPhrasedLines("the version box", OnlyMessage());
    recorder.Clear();

    // A second, different save, so that the older copy is one to go back to.
    fixture::SaveFixture::Stamped(1).WriteTo(save);
    form.Select(save);
    recorder.Clear();
    form.ChooseRowNext(1);
    recorder.Answer(engine::MessageAnswer::Cancel);
    form.Commands().MenuItemClick(MenuItem::RestoreFromBackup);
    ExpectPhrasedLines("the restore question", OnlyMessage());
    recorder.Clear();

    const std::string copy = testing_support::Utf8(
        dir.Path() / engine::PathFromUtf8(testing_support::HistoryFolderName) /
        engine::PathFromUtf8(
            testing_support::HistoryCopies(dir.Path(), "ヌビラカSA.QXD").front().Folder) /
        engine::PathFromUtf8("ヌビラカSA.QXD"));
    form.Select(copy);
    ExpectPhrasedLines("the history copy's refusal", OnlyMessage());

    // Every cause the project words itself, on a failure's second line.
    for (const int code : {
#ifdef _WIN32
             ERROR_DISK_FULL,
             ERROR_WRITE_PROTECT,
             ERROR_ACCESS_DENIED,
             ERROR_SHARING_VIOLATION,
             ERROR_FILENAME_EXCED_RANGE,
             ERROR_IO_DEVICE,
             ERROR_FILE_NOT_FOUND,
             ERROR_ALREADY_EXISTS,
#else
             ENOSPC,
             EDQUOT,
             EROFS,
             EACCES,
             ETXTBSY,
             ENAMETOOLONG,
             EIO,
             ENOENT,
             ENOTDIR,
             EISDIR,
             EEXIST,
             ELOOP,
             EMFILE,
             EFBIG,
             ENOMEM,
             EXDEV,
#endif
         }) {
        ExpectPhrasedLines(
            "a cause", engine::WithCause(engine::messages::WriteFailed, engine::SystemError{code}));
    }

    // The Windows program shows these in a box too.
    ExpectPhrasedLines("the usage", editor::AnswerText(editor::ReadArguments({"--help"})));
    ExpectPhrasedLines("the refusal", editor::AnswerText(editor::ReadArguments({"--open"})));
}

}  // namespace
