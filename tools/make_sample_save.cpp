// Writes a synthetic save file for trying the editor: ヌビラカSA.QXD in the
// folder given (the current one by default). Made from scratch, not from the game.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "fixture/save_fixture.h"

int main(int argc, char* argv[]) {
    try {
        const std::string folder = argc > 1 ? argv[1] : ".";
        const std::string path = folder + "/ヌビラカSA.QXD";
        fixture::SaveFixture::Sample().WriteTo(path);
        std::cout << path << '\n';
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
