// Another program of the tests, built beside the test program and started
// with pipes for its standard input and output: it runs until its input
// ends, which the destructor brings about before it waits for the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class HelperProgram {
public:
    // Starts the program `name` (".exe" added on Windows) from the test
    // program's folder with these UTF-8 arguments, and waits for its first line.
    HelperProgram(const std::string& name, const std::vector<std::string>& arguments);
    ~HelperProgram();
    HelperProgram(const HelperProgram&) = delete;
    HelperProgram& operator=(const HelperProgram&) = delete;

    // What it wrote up to its first line's end, without it; empty when it
    // ended or could not start before.
    const std::string& FirstLine() const { return firstLine_; }

#ifndef _WIN32
    // Sends it `signal` and waits for it: true when that signal ended it.
    bool EndsBy(int signal);
#endif

private:
    // Takes what it said up to the first line's end, if it ended one.
    void TakeFirstLine(const std::string& said) {
        const std::size_t end = said.find('\n');
        if (end == std::string::npos) return;
        firstLine_ = said.substr(0, end);
        if (firstLine_.ends_with('\r')) firstLine_.pop_back();  // a Windows program's text mode
    }

    // Descriptors, or Windows HANDLEs; and the process.
    std::intptr_t toChild_ = -1;
    std::intptr_t fromChild_ = -1;
    std::intptr_t process_ = -1;
    std::intptr_t thread_ = -1;
    std::string firstLine_;
};

}  // namespace testing_support
