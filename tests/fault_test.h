// The fixture of the fault cases: a standard save file in a scratch folder,
// an edit to write, and a way to run a case unprivileged.
#pragma once

#include <functional>
#include <string>

#include "engine/save_file.h"
#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"

namespace testing_support {

class FaultTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        save = dir.File("ヌビラカSA.QXD");
        fixture::SaveFixture::Standard().WriteTo(save);
    }

    // The folder and the save file are handed over to the unprivileged user.
    void RunUnprivileged(const std::function<void()>& body) {
        testing_support::RunUnprivileged({dir.Path(), engine::PathFromUtf8(save)}, body);
    }

    void Edit() {
        engine::EditRequest request;
        request.Gold = 65535;
        request.GoldTicked = true;
        request.Cards = 50;
        request.CardsTicked = true;
        engine::ApplyEdits(request);
    }

    std::string save;
};

}  // namespace testing_support
