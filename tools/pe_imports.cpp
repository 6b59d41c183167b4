// Prints what a Windows executable imports, one "DLL!function" a line
// ("DLL!#ordinal" for an import by number), read from its PE headers and
// import directory. Built for the host, so that the checks on the Windows
// executable read the import table itself, not a disassembler's text, whose
// layout changes from release to release.
// Usage: pe_imports PROGRAM.exe
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

class Image {
public:
    explicit Image(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    std::uint16_t U16(std::size_t at) const {
        Need(at, 2);
        return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(U16(at)) | static_cast<std::uint32_t>(U16(at + 2)) << 16;
    }
    std::uint64_t U64(std::size_t at) const {
        return static_cast<std::uint64_t>(U32(at)) | static_cast<std::uint64_t>(U32(at + 4)) << 32;
    }
    // A NUL-terminated name, which must end inside the file.
    std::string Text(std::size_t at) const {
        std::string text;
        for (;; ++at) {
            Need(at, 1);
            if (bytes_[at] == 0) return text;
            text += static_cast<char>(bytes_[at]);
        }
    }

private:
    void Need(std::size_t at, std::size_t count) const {
        if (at > bytes_.size() || bytes_.size() - at < count)
            throw std::runtime_error("the headers point past the end of the file");
    }
    std::vector<unsigned char> bytes_;
};

struct Section {
    std::uint32_t address, size, fileOffset, fileSize;
};

class Program {
public:
    explicit Program(const Image& image) : image_(image) {
        if (image.U16(0) != 0x5A4D) throw std::runtime_error("no MZ header");
        const std::size_t pe = image.U32(0x3C);
        if (image.U32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
        const std::size_t coff = pe + 4;
        const unsigned sections = image.U16(coff + 2);
        const std::size_t optional = coff + 20;
        const std::size_t optionalSize = image.U16(coff + 16);
        switch (image.U16(optional)) {
            case 0x10B:  // PE32
                wide_ = false;
                directories_ = optional + 96;
                break;
            case 0x20B:  // PE32+
                wide_ = true;
                directories_ = optional + 112;
                break;
            default:
                throw std::runtime_error("unknown optional header");
        }
        directoryCount_ = image.U32(directories_ - 4);
        for (unsigned i = 0; i < sections; ++i) {
            const std::size_t at = optional + optionalSize + 40 * std::size_t{i};
            sections_.push_back(
                {image.U32(at + 12), image.U32(at + 8), image.U32(at + 20), image.U32(at + 16)});
        }
    }

    // The import directory's address, or 0 when there is none.
    std::uint32_t ImportDirectory() const {
        return directoryCount_ > 1 ? image_.U32(directories_ + 8) : 0;
    }
    bool Wide() const { return wide_; }

    // Where the byte at a relative virtual address is in the file.
    std::size_t Offset(std::uint32_t rva) const {
        for (const Section& s : sections_) {
            const std::uint32_t extent = s.size > s.fileSize ? s.size : s.fileSize;
            if (rva >= s.address && rva - s.address < extent) {
                if (rva - s.address >= s.fileSize)
                    throw std::runtime_error("an import lies outside its section's bytes");
                return std::size_t{s.fileOffset} + (rva - s.address);
            }
        }
        throw std::runtime_error("an address lies in no section");
    }

private:
    const Image& image_;
    bool wide_ = false;
    std::size_t directories_ = 0;
    std::uint32_t directoryCount_ = 0;
    std::vector<Section> sections_;
};

void PrintImports(const Image& image) {
    const Program program(image);
    const std::uint32_t directory = program.ImportDirectory();
    if (directory == 0) return;
    // One 20-byte entry per DLL, up to an entry of zeros.
    for (std::size_t entry = program.Offset(directory);; entry += 20) {
        const std::uint32_t names = image.U32(entry);
        const std::uint32_t dllName = image.U32(entry + 12);
        const std::uint32_t addresses = image.U32(entry + 16);
        if (names == 0 && dllName == 0 && addresses == 0) return;
        const std::string dll = image.Text(program.Offset(dllName));
        // The name table, or the address table where a linker left it out
        // (on disk the two hold the same).
        const std::size_t step = program.Wide() ? 8 : 4;
        for (std::size_t thunk = program.Offset(names != 0 ? names : addresses);; thunk += step) {
            const std::uint64_t value = program.Wide() ? image.U64(thunk) : image.U32(thunk);
            if (value == 0) break;
            const std::uint64_t byOrdinal = program.Wide() ? std::uint64_t{1} << 63 : 1u << 31;
            if ((value & byOrdinal) != 0) {
                std::printf("%s!#%u\n", dll.c_str(), static_cast<unsigned>(value & 0xFFFF));
            } else {
                // A 16-bit hint, then the name.
                const std::size_t hintName = program.Offset(static_cast<std::uint32_t>(value));
                std::printf("%s!%s\n", dll.c_str(), image.Text(hintName + 2).c_str());
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pe_imports PROGRAM.exe\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "pe_imports: cannot open %s\n", argv[1]);
        return 1;
    }
    try {
        PrintImports(Image(std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {})));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pe_imports: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
