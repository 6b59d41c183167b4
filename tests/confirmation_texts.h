// What Execute's confirmation says for the standard save file, in the tests
// of both windows and of the commands: the question, then each ticked value
// as the file holds it now and as it will be written.
#pragma once

#include <string>

#include "engine/save_engine.h"
#include "fixture/save_fixture.h"

namespace testing_support {

inline const std::string ConfirmQuestion = "パラメータを改造しても宜しいですか？";

// 推奨 with the start-up ticks, the selector at `general`.
inline std::string StandardAfterRecommend(engine::GeneralNumber general) {
    const std::string experience = general == engine::AllGenerals
                                       ? std::string("経験値（武将21人すべて）：まちまち → 65535")
                                       : "経験値（武将" + std::to_string(general) + "）：" +
                                             std::to_string(fixture::KnownExperience(general)) +
                                             " → 65535";
    return ConfirmQuestion +
           "\n\n"
           "資金（GOLD）：1234 → 65535\n"
           "心臓（HP）：345（300） → 999\n"
           "カード（360件すべて）：まちまち → 50\n" +
           experience;
}

// Only the gold ticked, going from `now` to `written`.
inline std::string GoldOnly(int now, int written) {
    return ConfirmQuestion + "\n\n資金（GOLD）：" + std::to_string(now) + " → " +
           std::to_string(written);
}

}  // namespace testing_support
