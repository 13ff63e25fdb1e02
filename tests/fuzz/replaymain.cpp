// Runs a fuzz target without libFuzzer: every file of the given corpus folders (or the
// files given), then a fixed number of mutations of each, from a fixed seed, so a run
// is the same every time. Usage: name [-mutations=N] corpus...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void run(const Bytes& input)
{
    // An empty vector has no storage; the target still gets a valid pointer.
    static const std::uint8_t none = 0;
    LLVMFuzzerTestOneInput(input.empty() ? &none : input.data(), input.size());
}

// Characters that mean something to the parsers under test.
constexpr char kInteresting[] = "|,-+0915.=[];\n\r \t\0\x7f\x80\xff";

Bytes mutate(const Bytes& seed, const std::vector<Bytes>& corpus, std::mt19937& random)
{
    Bytes out = seed;
    const auto pick = [&](std::size_t bound) {
        return bound == 0 ? std::size_t(0) : std::size_t(random() % bound);
    };
    const int steps = 1 + int(random() % 4);
    for (int step = 0; step < steps; ++step) {
        const std::size_t at = pick(out.size() + 1);
        switch (random() % 6) {
        case 0: // flip a bit
            if (!out.empty())
                out[pick(out.size())] ^= std::uint8_t(1u << (random() % 8));
            break;
        case 1: // insert a character that matters
            out.insert(out.begin() + std::ptrdiff_t(at),
                       std::uint8_t(kInteresting[pick(sizeof kInteresting - 1)]));
            break;
        case 2: { // drop a run
            const std::size_t length = pick(out.size() - at + 1);
            out.erase(out.begin() + std::ptrdiff_t(at), out.begin() + std::ptrdiff_t(at + length));
            break;
        }
        case 3: { // repeat a run many times
            const std::size_t length = std::min<std::size_t>(pick(out.size() - at + 1), 64);
            const Bytes run(out.begin() + std::ptrdiff_t(at),
                            out.begin() + std::ptrdiff_t(at + length));
            const int times = 1 + int(random() % 200);
            for (int i = 0; i < times; ++i)
                out.insert(out.begin() + std::ptrdiff_t(at), run.begin(), run.end());
            break;
        }
        case 4: // cut short
            out.resize(at);
            break;
        default: { // splice in part of another input
            const Bytes& other = corpus[pick(corpus.size())];
            const std::size_t from = pick(other.size() + 1);
            const std::size_t length = pick(other.size() - from + 1);
            out.insert(out.begin() + std::ptrdiff_t(at), other.begin() + std::ptrdiff_t(from),
                       other.begin() + std::ptrdiff_t(from + length));
            break;
        }
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    int mutations = 300;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-mutations=", 11) == 0) {
            mutations = std::atoi(argv[i] + 11);
            continue;
        }
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    corpus.push_back(readFile(entry.path()));
        } else {
            corpus.push_back(readFile(path));
        }
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "no corpus given or found\n");
        return 2;
    }
    std::mt19937 random(20261213);
    std::size_t runs = 0;
    for (const Bytes& seed : corpus) {
        run(seed);
        ++runs;
        for (int i = 0; i < mutations; ++i, ++runs)
            run(mutate(seed, corpus, random));
    }
    std::printf("%zu inputs from %zu seeds\n", runs, corpus.size());
    return 0;
}
