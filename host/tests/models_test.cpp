/*
 * Runs the model_fetch, models_size and models_clear bridge commands against a loopback hub that
 * serves fixed payloads. XDG_DATA_HOME points at a temporary folder, so downloads land under
 * app.velmar.desktop/models there. The ModelDownload fixture builds a NetworkHarness whose hub
 * base URL is the loopback server's /hub/ path, and it reads back the events recorded on the
 * harness's platform as progress payloads. The remaining tests call the naming helpers, the
 * progress thinner and open_models_file directly. The last of these runs against a folder seeded
 * with symlinks, a subfolder, a FIFO and a file placed outside it.
 */
#include "net/model_download.hpp"
#include "net/models_files.hpp"
#include "support/loopback_server.hpp"
#include "support/network_harness.hpp"
#include "support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;

namespace {

// Size of each write the hub makes, and the unit of the progress expectations below.
constexpr std::size_t million = 1'000'000;

std::string model_bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    // Byte i is (i * 131) >> 8 truncated to char, so the content changes with position; for
    // example, i = 2 gives 262 >> 8 = 1. A dropped or misplaced chunk then fails the comparison.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131) >> 8);
    return bytes;
}

std::string read_file(std::filesystem::path const& path)
{
    // If the file is missing, the stream fails at once and the result is an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A model hub on loopback. Bodies go out in 1,000,000-byte writes.
void serve_hub(SeenRequest const& request, ServerConnection& connection)
{
    auto const& target = request.target;
    // Stops at the first send that reports failure, so a client that hangs up early ends the loop.
    auto send_in_chunks = [&](std::string const& body) {
        for (std::size_t offset = 0; offset < body.size(); offset += million) {
            if (!connection.send(std::string_view(body).substr(offset, million)))
                return;
        }
    };
    if (target == "/hub/org/whisper/resolve/main/onnx/encoder_model.onnx") {
        auto body = model_bytes(5 * million);
        // Announces all 5,000,000 bytes up front, so the client knows the total before any of the
        // body arrives.
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\nConnection: close\r\n\r\n");
        send_in_chunks(body);
    } else if (target == "/hub/org/whisper/resolve/main/no-length.bin") {
        auto body = model_bytes(5 * million);
        // Sends no Content-Length, so the body ends only when the connection closes and the client
        // cannot know the total until then.
        connection.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        send_in_chunks(body);
    } else if (target == "/hub/org/whisper/resolve/main/config.json") {
        // Redirects with a relative Location to another path on the same server.
        connection.respond(302, { { "Location", "/cdn/config-blob" } }, "");
    } else if (target == "/cdn/config-blob") {
        connection.respond(200, { { "Content-Type", "application/json" } }, R"({"model_type":"whisper"})");
    } else if (target == "/hub/private.onnx") {
        connection.respond(401, {}, "Access to this model is restricted");
    } else if (target == "/hub/cut.onnx") {
        // Promises 3,000,000 bytes, sends 1,000,000 and closes, leaving the transfer short.
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 3000000\r\nConnection: close\r\n\r\n");
        connection.send(model_bytes(million));
    } else {
        connection.respond(404, {}, "");
    }
}

class ModelDownload : public ::testing::Test {
protected:
    // settings() reads hub.base_url() while bridge is being built. This works because the members
    // are declared data, data_home, hub, bridge, so hub already exists and XDG_DATA_HOME is
    // already set.
    ModelDownload()
        : data_home("XDG_DATA_HOME", data.path().string())
        , bridge(settings())
    {
    }

    // Product defaults with only the hub base URL moved to the loopback server, so fetches from it
    // fall inside the allowed hub.
    net::NetworkSettings settings()
    {
        auto settings = net::NetworkSettings::defaults();
        settings.model_hub_base_url = hub.base_url() + "/hub/";
        return settings;
    }

    std::filesystem::path models() const { return data.path() / "app.velmar.desktop" / "models"; }
    std::vector<Json> progress_events() const
    {
        // Every recorded event must be a model-progress event; the payloads are returned in the
        // order they were recorded.
        std::vector<Json> payloads;
        for (auto const& event : bridge.platform.events) {
            EXPECT_EQ(event.name, "velmar://model-progress");
            payloads.push_back(event.payload);
        }
        return payloads;
    }
    Json event(std::string const& url, std::uint64_t loaded, std::uint64_t total) const
    {
        // Builds the payload shape expected of each progress event: url, loaded, total.
        Json payload = Json::object();
        payload["url"] = url;
        payload["loaded"] = loaded;
        payload["total"] = total;
        return payload;
    }

    TempDir data;
    ScopedEnvironment data_home;
    LoopbackServer hub { serve_hub };
    NetworkHarness bridge;
};

TEST_F(ModelDownload, StreamsToDiskWithThinnedProgressAndAnswersLaterCallsAtOnce)
{
    std::string const url = hub.base_url() + "/hub/org/whisper/resolve/main/onnx/encoder_model.onnx";
    auto answer = bridge.call("model_fetch", { { "url", url } });
    ASSERT_FALSE(answer.is_error()) << answer.error().message;
    // The local name is the path after the hub base with each '/' turned into '_'.
    auto local = models() / "org_whisper_resolve_main_onnx_encoder_model.onnx";
    EXPECT_EQ(answer.value(), local.string());
    // Compared with == instead of EXPECT_EQ, so a failure does not print two 5,000,000-byte
    // strings.
    EXPECT_TRUE(read_file(local) == model_bytes(5 * million));
    // The .part file used during the download is gone once the file is complete.
    EXPECT_FALSE(std::filesystem::exists(net::model_partial_path(local)));
    // With 1,000,000-byte writes, 3,000,000 is the first count more than 2,000,000 past zero. The
    // counts 4,000,000 and 5,000,000 are not far enough past it, so the finished download adds one
    // closing event at 5,000,000 of 5,000,000.
    EXPECT_EQ(progress_events(), (std::vector<Json> { event(url, 3 * million, 5 * million), event(url, 5 * million, 5 * million) }));

    // A second fetch finds the complete file and answers with its path, with no new request and no
    // new event.
    auto again = bridge.call("model_fetch", { { "url", url } });
    ASSERT_FALSE(again.is_error());
    EXPECT_EQ(again.value(), local.string());
    EXPECT_EQ(bridge.platform.events.size(), 2u);
    EXPECT_EQ(hub.requests().size(), 1u);

    auto size = bridge.call("models_size", Json::object());
    // models_size now counts the one 5,000,000-byte file.
    EXPECT_EQ(size.value(), 5 * million);
}

TEST_F(ModelDownload, WithoutContentLengthTheTotalIsZeroUntilTheEnd)
{
    std::string const url = hub.base_url() + "/hub/org/whisper/resolve/main/no-length.bin";
    auto answer = bridge.call("model_fetch", { { "url", url } });
    ASSERT_FALSE(answer.is_error()) << answer.error().message;
    // The thinned event has a total of 0; only the closing event fills in the byte count as the
    // total.
    EXPECT_EQ(progress_events(), (std::vector<Json> { event(url, 3 * million, 0), event(url, 5 * million, 5 * million) }));
}

TEST_F(ModelDownload, FollowsTheHubsRedirectToItsStorage)
{
    std::string const url = hub.base_url() + "/hub/org/whisper/resolve/main/config.json";
    auto answer = bridge.call("model_fetch", { { "url", url } });
    ASSERT_FALSE(answer.is_error()) << answer.error().message;
    // The redirect to /cdn/config-blob is followed and its body is saved under the hub URL's local
    // name.
    EXPECT_EQ(read_file(answer.value().get<std::string>()), R"({"model_type":"whisper"})");
    // The first request, the one to the hub, carries the app's User-Agent.
    EXPECT_EQ(hub.requests().front().header("User-Agent"), "Velmar (thesis writing app)");
    // 24 is the length of the JSON body. That is far under the thinning threshold, so only the
    // closing event is sent.
    EXPECT_EQ(progress_events(), (std::vector<Json> { event(url, 24, 24) }));
}

TEST_F(ModelDownload, FailedRepliesWriteNothingAndCutBodiesLeaveThePartialFile)
{
    auto refused = bridge.call("model_fetch", { { "url", hub.base_url() + "/hub/private.onnx" } });
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().message, "HTTP 401");
    auto missing = bridge.call("model_fetch", { { "url", hub.base_url() + "/hub/missing.onnx" } });
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message, "HTTP 404");
    // std::filesystem::is_empty throws on a missing path. So this also requires the models folder
    // to exist after the two refusals, with nothing in it.
    EXPECT_TRUE(std::filesystem::is_empty(models()));

    auto cut = bridge.call("model_fetch", { { "url", hub.base_url() + "/hub/cut.onnx" } });
    ASSERT_TRUE(cut.is_error());
    // The client's own transport error text is passed through.
    EXPECT_THAT(cut.error().message, HasSubstr("transfer closed"));
    EXPECT_FALSE(std::filesystem::exists(models() / "cut.onnx"));
    // The cut body leaves its .part file behind, while the final name stays absent.
    EXPECT_TRUE(std::filesystem::exists(net::model_partial_path(models() / "cut.onnx")));
    // 1,000,000 bytes never pass the thinning threshold and the transfer never completes, so no
    // event is sent at all.
    EXPECT_TRUE(progress_events().empty());
}

// A file past the size limit is refused when the reply announces it, and otherwise as
// soon as the bytes pass the limit; no model file is left either way.
TEST_F(ModelDownload, AFileOverTheSizeLimitIsRefused)
{
    auto limited = settings();
    // A second harness with a 3,000,000-byte cap; the shared hub serves both 5,000,000-byte files
    // to it.
    limited.max_model_bytes = 3'000'000;
    NetworkHarness small(limited);
    // The first file announces its size and the second does not, which covers refusal from the
    // header and refusal while counting bytes.
    for (char const* path : { "org/whisper/resolve/main/onnx/encoder_model.onnx", "org/whisper/resolve/main/no-length.bin" }) {
        SCOPED_TRACE(path);
        auto const url = hub.base_url() + "/hub/" + path;
        auto answer = small.call("model_fetch", { { "url", url } });
        ASSERT_TRUE(answer.is_error());
        EXPECT_EQ(answer.error().message, "risposta troppo grande (oltre 3 MB)");
        auto const local = models() / *net::model_local_name(url, limited.model_hub_base_url);
        EXPECT_FALSE(std::filesystem::exists(local));
        auto const partial = net::model_partial_path(local);
        // Whether a partial file exists depends on when the refusal came. If it exists, it must
        // hold no more than the cap.
        if (std::filesystem::exists(partial))
            EXPECT_LE(std::filesystem::file_size(partial), 3'000'000u);
    }
}

TEST_F(ModelDownload, AnEmptyLocalFileIsDownloadedAgain)
{
    std::string const url = hub.base_url() + "/hub/org/whisper/resolve/main/config.json";
    std::filesystem::create_directories(models());
    // Creates a zero-byte file under the final name; the fetch must treat it as absent instead of
    // answering with it.
    std::ofstream(models() / "org_whisper_resolve_main_config.json").flush();
    auto answer = bridge.call("model_fetch", { { "url", url } });
    ASSERT_FALSE(answer.is_error()) << answer.error().message;
    EXPECT_EQ(read_file(answer.value().get<std::string>()), R"({"model_type":"whisper"})");
}

TEST_F(ModelDownload, UrlsOutsideTheHubAreRefusedWithoutSideEffects)
{
    std::string const base = hub.base_url() + "/hub/";
    // Refused in turn: another host, a path that only starts with the hub prefix, a path outside
    // the prefix, the base itself, and the base followed by .. or by a single dot.
    for (std::string url : { std::string("https://example.org/hub/x.onnx"), hub.base_url() + "/hubx/x.onnx", hub.base_url() + "/x.onnx",
             base, base + "..", base + "." }) {
        auto answer = bridge.call("model_fetch", { { "url", url } });
        ASSERT_TRUE(answer.is_error()) << url;
        EXPECT_EQ(answer.error().message, "URL non consentito") << url;
    }
    // A non-string url fails the bridge's argument check before any URL rule is applied.
    auto wrong_type = bridge.call("model_fetch", { { "url", 3 } });
    ASSERT_TRUE(wrong_type.is_error());
    EXPECT_THAT(wrong_type.error().message, HasSubstr("invalid args `url` for command `model_fetch`"));
    // Neither the refusals nor the type error create the models folder or send anything to the
    // hub.
    EXPECT_FALSE(std::filesystem::exists(models()));
    EXPECT_TRUE(hub.requests().empty());
}

TEST_F(ModelDownload, SizeCountsTheFilesDirectlyInsideAndClearRemovesAll)
{
    // With no folder yet, the size is 0 and clear still succeeds with null.
    EXPECT_EQ(bridge.call("models_size", Json::object()).value(), 0);
    EXPECT_EQ(bridge.call("models_clear", Json::object()).value(), nullptr);
    std::filesystem::create_directories(models() / "sub");
    std::ofstream(models() / "a.bin") << std::string(10, 'a');
    std::ofstream(models() / "b.bin") << std::string(20, 'b');
    std::ofstream(models() / "sub" / "c.bin") << std::string(40, 'c');
    // Only a.bin and b.bin count, 10 + 20 = 30; the 40 bytes inside sub are left out.
    EXPECT_EQ(bridge.call("models_size", Json::object()).value(), 30);
    EXPECT_EQ(bridge.call("models_clear", Json::object()).value(), nullptr);
    // Clear removes the models folder itself but keeps the app's data folder that holds it.
    EXPECT_FALSE(std::filesystem::exists(models()));
    EXPECT_TRUE(std::filesystem::exists(models().parent_path()));
}

TEST(ModelNames, LocalNamesAndPartialFiles)
{
    std::string const hub = "https://hub.example/";
    struct Case {
        std::string url;
        std::optional<std::string> expected;
    };
    // Separators and query characters become '_' while dots are kept, so ../../etc/passwd turns
    // into one file name with no separator in it. The non-ASCII case expects one '_' per
    // character, not per byte. These give nullopt: an empty name, a lone . or .., a host that
    // merely starts with the base's host, and another scheme.
    Case const cases[] = {
        { hub + "onnx-community/whisper-base/resolve/main/onnx/encoder_model.onnx", "onnx-community_whisper-base_resolve_main_onnx_encoder_model.onnx" },
        { hub + "a/b?download=true&x=1", "a_b_download_true_x_1" },
        { hub + "caf\xC3\xA9/\xF0\x9F\x98\x80.bin", "caf___.bin" },
        { hub + "../../etc/passwd", ".._.._etc_passwd" },
        { hub + "%2e%2e", "_2e_2e" },
        { hub, std::nullopt },
        { hub + ".", std::nullopt },
        { hub + "..", std::nullopt },
        { "https://hub.example.evil/x", std::nullopt },
        { "http://hub.example/x", std::nullopt },
    };
    for (auto const& test : cases)
        EXPECT_EQ(net::model_local_name(test.url, hub), test.expected) << test.url;
    // The partial path appends .part to the whole name, so names that differ only after a dot keep
    // separate partial files.
    EXPECT_EQ(net::model_partial_path("/m/encoder_model.onnx"), "/m/encoder_model.onnx.part");
    EXPECT_NE(net::model_partial_path("/m/model.onnx"), net::model_partial_path("/m/model.onnx_data"));
}

TEST(ModelNames, ProgressIsReportedAfterEachGrowthAboveTwoMillionBytes)
{
    struct Case {
        std::vector<std::uint64_t> counts;
        std::vector<std::uint64_t> reported;
    };
    // The cases expect a report only when the count exceeds the last reported one, starting from
    // zero, by more than 2,000,000. In the first case 3,000,000 is reported, while 4,000,000 and
    // 5,000,000 are only 1,000,000 and 2,000,000 past it. In the second, 2,000,000 is not enough
    // but 2,000,001 is. Then 4,000,001 is exactly 2,000,000 past that, so it is skipped, and
    // 4,000,002 is reported.
    Case const cases[] = {
        { { 1 * million, 2 * million, 3 * million, 4 * million, 5 * million }, { 3 * million } },
        { { 2 * million, 2 * million + 1, 4 * million + 1, 4 * million + 2 }, { 2 * million + 1, 4 * million + 2 } },
        { { 500'000, 1'999'999 }, {} },
    };
    for (auto const& test : cases) {
        net::ProgressThinner thinner;
        std::vector<std::uint64_t> reported;
        for (auto count : test.counts) {
            if (thinner.should_report(count))
                reported.push_back(count);
        }
        EXPECT_EQ(reported, test.reported);
    }
}

// The page's window onto the models folder must reach nothing else on disk.
class ModelsFolderAccess : public ::testing::Test {
protected:
    ModelsFolderAccess()
    {
        // Seeds what a page might try to reach: secret.txt beside the models folder, and inside it
        // a symlink to that file, a symlink to an outside folder, a plain subfolder and a FIFO.
        // Two ordinary files sit next to them.
        std::filesystem::create_directories(models);
        secret = root.write("secret.txt", "not for the page");
        root.write("models/whisper.onnx", "weights");
        root.write("models/sub/config.json", "{}");
        std::filesystem::create_directories(root.path() / "elsewhere");
        std::filesystem::create_symlink(secret, models / "link-to-secret");
        std::filesystem::create_symlink(root.path() / "elsewhere", models / "linked-folder");
        root.write("elsewhere/inside.txt", "outside too");
        std::filesystem::create_directory(models / "folder");
        ::mkfifo((models / "pipe").c_str(), 0600);
    }

    TempDir root;
    std::filesystem::path models { root.path() / "models" };
    // Path of the file outside the models folder, as TempDir::write returned it.
    std::string secret;
};

TEST_F(ModelsFolderAccess, ServesFilesInsideTheFolder)
{
    // Paths are URL paths with a leading slash, resolved inside the models folder.
    auto weights = net::open_models_file(models, "/whisper.onnx");
    ASSERT_FALSE(weights.is_error()) << weights.error().message;
    EXPECT_EQ(weights.value().size, 7u);
    EXPECT_EQ(weights.value().content_type, "application/octet-stream");
    char buffer[16] = {};
    // Reads straight from the returned descriptor; 7 is the length of "weights".
    EXPECT_EQ(::read(weights.value().file.get(), buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "weights");

    // The percent-encoded dot is decoded, so this names sub/config.json and gets the JSON content
    // type.
    auto config = net::open_models_file(models, "/sub/config%2Ejson");
    ASSERT_FALSE(config.is_error()) << config.error().message;
    EXPECT_EQ(config.value().content_type, "application/json");
}

TEST_F(ModelsFolderAccess, NoOtherPathIsReachable)
{
    std::string const encoded_secret = [&] {
        std::string text;
        for (char c : secret)
            text += c == '/' ? std::string("%2F") : std::string(1, c);
        return text;
    }();
    // Each of these must be refused. They include dot segments written plainly or percent-encoded,
    // and encoded slashes and backslashes. Also on the list: empty or doubled segments, a trailing
    // slash, a missing leading slash, the empty path and a bare slash. Finally there are an
    // encoded NUL, malformed escapes, a symlink to a file, a path through a symlinked folder, a
    // folder, a FIFO and a missing file.
    char const* const paths[] = {
        "/../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E%2Fsecret.txt",
        "/sub/../../secret.txt",
        "/sub/..%2F..%2Fsecret.txt",
        "/..%5C..%5Csecret.txt",
        "/./whisper.onnx",
        "//whisper.onnx",
        "/whisper.onnx/",
        "whisper.onnx",
        "",
        "/",
        "/whisper.onnx%00.txt",
        "/%zz",
        "/%2",
        "/link-to-secret",
        "/linked-folder/inside.txt",
        "/folder",
        "/pipe",
        "/missing.onnx",
    };
    for (auto const* path : paths) {
        auto opened = net::open_models_file(models, path);
        EXPECT_TRUE(opened.is_error()) << path;
    }
    // The secret's absolute path, with its slashes encoded or plain and with or without a leading
    // slash, must not be accepted either.
    for (std::string path : { "/" + encoded_secret, "/%2F" + encoded_secret, encoded_secret, secret }) {
        auto opened = net::open_models_file(models, path);
        EXPECT_TRUE(opened.is_error()) << path;
    }
}

}
