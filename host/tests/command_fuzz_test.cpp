// Random argument objects for every file and store command: whatever JSON the page
// sends, the host answers (a value or an error) and keeps running. All paths the
// generator makes are relative and stay inside a temporary working folder.

#include "support/bridge_harness.hpp"
#include "support/store_sandbox.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

using namespace velmar;
using namespace velmar::testing;
namespace fs = std::filesystem;

namespace {

// A command name and the argument keys the generator may fill for it.
struct CommandShape {
    char const* name;
    std::vector<char const*> keys;
};

// Every file and store command under test, with its argument keys. An empty list means the command
// takes none, so only a random extra key is ever sent.
CommandShape const commands[] = {
    { "read_text_file", { "path" } },
    { "read_binary_file", { "path" } },
    { "write_text_file", { "path", "contents" } },
    { "write_binary_file", { "path", "base64" } },
    { "make_dirs", { "path" } },
    { "paths_exist", { "paths" } },
    { "file_size", { "path" } },
    { "copy_file", { "from", "to" } },
    { "write_files_in_dir", { "dir", "files" } },
    { "autosave_read", {} },
    { "autosave_write", { "contents" } },
    { "settings_read", {} },
    { "settings_write", { "contents" } },
    { "dict_read", { "id" } },
    { "dict_write", { "id", "contents" } },
    { "dict_delete", { "id" } },
};

// Builds random JSON from a seeded mt19937, so a failing run repeats exactly when given the
// recorded seed.
class RandomJson {
public:
    explicit RandomJson(std::uint32_t seed)
        : m_random(seed)
    {
    }

    Json value(int depth = 0)
    {
        // Below depth 3, all nine kinds are possible. From depth 3 on, only the first six (null,
        // bool, integer, double, text) can occur, so nesting ends and value(3) never yields a list
        // or object.
        switch (pick(depth > 2 ? 6 : 9)) {
        case 0: return nullptr;
        case 1: return pick(2) == 0;
        // m_random() gives 0 to 2^32-1, and subtracting 2^31 spreads it over -2^31 to 2^31-1.
        case 2: return static_cast<std::int64_t>(m_random()) - (1LL << 31);
        case 3: return std::uniform_real_distribution<double>(-1e300, 1e300)(m_random);
        // Two cases out of nine make text the most common value.
        case 4:
        case 5: return text();
        case 6: return list_of_texts();
        case 7: return list_of_pairs();
        default: {
            Json object = Json::object();
            // Each object gets 0 to 3 keys, and a repeated key replaces the earlier value.
            for (int i = pick(4); i > 0; --i)
                object[text()] = value(depth + 1);
            return object;
        }
        }
    }

    // Strings that matter to these commands: names with the unsafe characters, Base64
    // good and bad, identifiers good and bad, nested relative paths, random Unicode.
    // None starts with "/" or contains "..", so nothing leaves the working folder.
    std::string text()
    {
        static std::string const pool[] = { "", ".", "a", "Tesi.velmar", "Tesi.tmp-velmar", "sub", "sub/c.json",
            "sub/deeper/d.bin", "missing/x", "a:b?.txt", "x\\y*z\"<>|", "LEGGIMI", ".nascosto", "TWFu", "TQ==", "TR==",
            "not base64!", "====", "it-IT_custom", std::string(64, 'd'), std::string(65, 'd'), std::string("a\0b", 3),
            "perché 中文 🎓", "sub/", "{\"a\":1}", "velmar-protected-settings/1 key-file AAAA" };
        // Two picks in three come from the pool. The rest are 0 to 11 random characters.
        if (pick(3) > 0)
            return pool[pick(std::size(pool))];
        std::string random;
        for (int i = pick(12); i > 0; --i) {
            static char32_t const characters[] = { U'a', U'Z', U'0', U'-', U'_', U'.', U':', U'?', U' ', U'=', U'+',
                U'é', U'中', U'🎓', U'\t' };
            append_utf8(random, characters[pick(std::size(characters))]);
        }
        // The character set has '.' but no '/', so ".." is the only way out of the folder, and any
        // such string is replaced whole.
        if (random.find("..") != std::string::npos)
            random = "dots";
        return random;
    }

    Json list_of_texts()
    {
        Json list = Json::array();
        for (int i = pick(5); i > 0; --i)
            list.push_back(pick(8) == 0 ? value(3) : Json(text()));
        return list;
    }

    Json list_of_pairs()
    {
        Json list = Json::array();
        for (int i = pick(4); i > 0; --i) {
            // One entry in eight is not a two-text pair.
            if (pick(8) == 0)
                list.push_back(value(3));
            else
                list.push_back(Json::array({ text(), text() }));
        }
        return list;
    }

    Json arguments(CommandShape const& shape)
    {
        Json object = Json::object();
        for (auto const* key : shape.keys) {
            // One key in ten is left out, which triggers missing-argument errors.
            if (pick(10) == 0)
                continue; // leave a key out
            // One time in three the key gets a value of any type. Otherwise it gets the expected
            // kind: a list for paths, pairs for files and text for the rest.
            switch (pick(3)) {
            case 0: object[key] = value(); break;
            default:
                if (std::string(key) == "paths")
                    object[key] = list_of_texts();
                else if (std::string(key) == "files")
                    object[key] = list_of_pairs();
                else
                    object[key] = text();
            }
        }
        if (pick(5) == 0)
            object[text()] = value(); // an extra key is ignored
        return object;
    }

    // Returns a uniform value from 0 to count-1. Every caller passes a count of at least 1.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random); }

private:
    // Encodes one code point as UTF-8 by range: 'é' (0xE9) becomes C3 A9, '中' takes three bytes
    // and '🎓' takes four.
    static void append_utf8(std::string& out, char32_t c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    std::mt19937 m_random;
};

// Changes the process working directory for its lifetime and restores it on destruction, so the
// relative paths the generator makes resolve inside the sandbox.
class WorkingFolder {
public:
    explicit WorkingFolder(fs::path const& folder)
        : m_previous(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~WorkingFolder() { fs::current_path(m_previous); }

private:
    fs::path m_previous;
};

TEST(CommandFuzz, RandomArgumentsAlwaysGetAnAnswer)
{
    StoreSandbox sandbox;
    fs::create_directories(sandbox.root() / "work/sub");
    WorkingFolder working(sandbox.root() / "work");
    // A real file with JSON content lets read and copy commands sometimes succeed.
    std::ofstream("Tesi.velmar") << "{\"titolo\":\"x\"}";

    // A fresh seed is drawn each run and recorded as a test property and in every failure trace,
    // so a failing run can be repeated.
    std::uint32_t const seed = std::random_device {}();
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomJson random(seed);
    BridgeHarness bridge;
    int answers = 0, errors = 0;
    // The loop makes 200 rounds over the 16 commands, 3200 calls in all.
    for (int round = 0; round < 200; ++round) {
        for (auto const& shape : commands) {
            // Sometimes not an object at all.
            Json arguments = random.pick(20) == 0 ? random.value(3) : random.arguments(shape);
            auto answer = bridge.call(shape.name, arguments);
            if (answer.is_error()) {
                // The harness's timeout message means the host gave no answer, which fails the
                // test. Any other error must carry some text.
                ASSERT_NE(answer.error().message, "test harness: no answer within the timeout") << shape.name << " " << arguments.dump();
                ASSERT_FALSE(answer.error().message.empty()) << shape.name << " " << arguments.dump();
                ++errors;
            } else {
                ++answers;
            }
        }
    }
    // Both kinds of answer really happened.
    EXPECT_GT(answers, 0);
    EXPECT_GT(errors, 0);
}

}
