// A failure's cause as the player reads it on the message's second line.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "engine/system_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using engine::SystemError;

TEST(SystemError, TheCommonCausesAreSaidInThePlayersWords) {
    struct Case {
        int code;
        const char* said;
    };
    const Case cases[] = {
#ifdef _WIN32
        {ERROR_DISK_FULL, "ディスクの空き容量が足りません。"},
        {1295 /* ERROR_DISK_QUOTA_EXCEEDED */, "ディスクの使用量の上限を超えています。"},
        {ERROR_WRITE_PROTECT, "ディスクかフォルダーが読み取り専用です。"},
        {ERROR_ACCESS_DENIED, "アクセスする権限がありません。"},
        {ERROR_SHARING_VIOLATION, "ファイルが別のプログラムで使用中です。"},
        {ERROR_FILENAME_EXCED_RANGE, "パスが長すぎます。"},
        {ERROR_IO_DEVICE, "ディスクの読み書きでエラーが起きました。"},
        {ERROR_FILE_NOT_FOUND, "ファイルまたはフォルダーが見つかりません。"},
        {ERROR_ALREADY_EXISTS, "同じ名前のものがすでにあります。"},
        {336 /* ERROR_DIRECTORY_NOT_SUPPORTED */, "同じ名前のフォルダーがあります。"},
#else
        {ENOSPC, "ディスクの空き容量が足りません。"},
        {EDQUOT, "ディスクの使用量の上限を超えています。"},
        {EROFS, "ディスクかフォルダーが読み取り専用です。"},
        {EACCES, "アクセスする権限がありません。"},
        {ETXTBSY, "ファイルが別のプログラムで使用中です。"},
        {ENAMETOOLONG, "パスが長すぎます。"},
        {EIO, "ディスクの読み書きでエラーが起きました。"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(engine::WithCause("書けませんでした。", SystemError{c.code}),
                  std::string("書けませんでした。\n") + c.said);
    }
}

TEST(SystemError, WithoutACauseTheMessageStaysOneLine) {
    EXPECT_EQ(engine::WithCause("書けませんでした。", SystemError{}), "書けませんでした。");
}

TEST(SystemError, AnyOtherCauseIsStillSaid) {
#ifdef _WIN32
    // The system's own words, not the bare code.
    const std::string said = engine::CauseText(SystemError{ERROR_BAD_NETPATH});
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(said.find("システムのエラーです"), std::string::npos) << said;
#else
    EXPECT_EQ(engine::CauseText(SystemError{EXDEV}),
              "システムのエラーです（" + std::to_string(EXDEV) + "）");
#endif
}

}  // namespace
