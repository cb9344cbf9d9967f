// The month service end to end: a real HTTPS server on loopback with a certificate made for the
// test, the engine's HTTP client, the month behaviour and the seasonal pop-ups of the real
// screen, and every way a reply can be wrong.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BuildSettings.h"
#include "GameFixture.h"
#include "HttpsTestServer.h"
#include "platform/audio/AudioEventLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/ProgramState.h"
#include "screens/HalloweenPopUp.h"
#include "screens/SantaPopUp.h"
#include "services/GetTimeFromServer.h"
#include "state/SessionData.h"

namespace lh::test {
namespace {

// Runs the month request over real sockets and checks what the seasonal screen does with each
// answer. Most tests take one path: a local server is given its reply, start() publishes the
// client and the address and loads the scene, untilAnswered() steps frames until the request has
// ended, and then the log, the pop-ups and the session are read. The reply has to be set before
// the frames run, because the request leaves in the first one. The tests of the MonthService suite
// need no scene: they pump an HttpClient by hand or call the static text and address functions.
std::string sceneWithTimeout(float seconds) {
    return R"({"entities": [
  {"name": "SessionData", "components": [{"type": "SessionData"}]},
  {"name": "AudioManager", "components": [{"type": "AudioManager", "sounds": [{"name": "Combo", "clip": "sounds/Combo"}]}]},
  {"name": "Seasonal", "template": "templates/screens/seasonal",
   "set": {"GetTimeFromServer": {"timeout": )" +
           std::to_string(seconds) + R"(}}}
]})";
}

class MonthTest : public GameFixture {
protected:
    // Members of this class are destroyed before those of the base, so without the reset `http`
    // would be gone while the game still held the scene.
    ~MonthTest() override { game.reset(); }  // the scene goes before the client it used

    /// Loads the seasonal screen asking `root`, with a client that also trusts `caFile`.
    void start(const std::string& root, const std::string& caFile, float timeout = 30) {
        // The assignment destroys the client of an earlier start(), so a test that starts again
        // empties the scene first, as the loops over cases do.
        http = std::make_unique<HttpClient>(HttpClientOptions{caFile});
        services().http = http.get();
        services().state->get<MonthServiceAddress>().root = root;
        loadScene(sceneWithTimeout(timeout));
    }
    void reload() {
        // The roots are copied because destroying one may change the list being walked. The
        // client, the address and the log stay as they were.
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
        loadScene(sceneWithTimeout(30));
    }
    /// Frames until the month request has ended and its routine has run; the network gets a
    /// millisecond between frames. Returns the frames that ran while the request was open.
    int untilAnswered() {
        frames(1);  // the request goes out
        int waiting = 0;
        // 20000 rounds of at least a millisecond are 20 s or more, which keeps a request that
        // never ends from hanging the run. The loop then simply stops, so a test that depends on
        // the end checks pending() itself.
        while (http->pending() > 0 && waiting < 20000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frames(1);
            ++waiting;
        }
        frames(1);
        return waiting;
    }

    // Looked up at each call, because every load puts a new SessionData into the scene and a kept
    // reference would dangle.
    SessionData& session() { return must(scene().find<SessionData>()); }
    Entity& popUp(const char* name) { return must(scene().findPath(std::string("Seasonal/") + name), name); }
    bool anyPopUp() { return popUp("Halloween").activeSelf() || popUp("Santa").activeSelf(); }
    // rfind with position 0 can match only at the start of a line, so this counts lines that begin
    // with `prefix`, where log.contains() cannot tell one occurrence from several.
    int lines(std::string_view prefix) {
        int n = 0;
        for (const std::string& l : log.lines())
            n += l.rfind(prefix, 0) == 0;
        return n;
    }

    LogCapture log;
    // Owns the client; the services get only a bare pointer to it.
    std::unique_ptr<HttpClient> http;
};

TEST_F(MonthTest, OctoberOpensThePopUpWhichAHoldClosesAfter60FramesWinningTheSkin) {
    HttpsTestServer server;
    server.reply("10");
    start(server.root(), server.certFile());
    untilAnswered();
    EXPECT_TRUE(log.contains("Got the server time: 10"));
    EXPECT_TRUE(log.contains("Showing halloween popup due month"));
    Entity& pop = popUp("Halloween");
    ASSERT_TRUE(pop.activeSelf());
    EXPECT_FALSE(popUp("Santa").activeSelf());
    EXPECT_LT(pop.localScale().x, 0.25f) << "it scales in from the screen's scale, over 0.25 s";
    frames(15);  // 0.25 s
    EXPECT_NEAR(pop.localScale().x, 1, 0.01f);

    // The pointer is held from the pop-up's first frame: the first 60 frames cannot close it.
    auto* behaviour = pop.get<HalloweenPopUp>();
    ASSERT_NE(behaviour, nullptr);
    // The counter has already advanced during the frames run since the pop-up opened, so its value
    // is noted before the hold begins.
    const float opened = behaviour->buffer;
    // The pointer goes down once and is never released, so the hold lasts through the rest of the
    // test. This frame counts as the first held one.
    frameWith([](Input& in) { in.pointerDown({270, 480}); });
    int held = 1;
    while (!behaviour->clicked() && held < 200) {
        frames(1);
        ++held;
    }
    EXPECT_EQ(behaviour->buffer, 61) << "closed by the first hold past the guard";
    // The counter gains one a frame: had it stood at 16 when the hold began, the 45th held frame
    // would bring it to 61.
    EXPECT_EQ(held, 61 - static_cast<int>(opened));
    EXPECT_FALSE(session().unlockHalloween) << "won only once it has scaled out";

    frames(10);  // 0.15 s out
    EXPECT_FALSE(pop.activeSelf());
    EXPECT_TRUE(session().unlockHalloween);
    EXPECT_TRUE(session().isUnlockAquired) << "the start screen's notice is raised";
    EXPECT_EQ(services().audio->eventLog()->playCount("Combo"), 1);
    frames(30);
    EXPECT_EQ(services().audio->eventLog()->playCount("Combo"), 1) << "a hold still going wins nothing more";

    // On disk: the next run starts with the skin won, and even in October shows no pop-up.
    reload();
    untilAnswered();
    EXPECT_TRUE(session().unlockHalloween);
    EXPECT_FALSE(popUp("Halloween").activeSelf());
    EXPECT_TRUE(log.contains("Showing halloween popup due month"));
}

TEST_F(MonthTest, RepliesThatAreNoMonthOrNoSeasonOpenNothing) {
    HttpsTestServer server;
    // Each row has one reason to open nothing. "12" with 255 spaces is 257 characters and would
    // read as 12, since trailing blanks are accepted, so only its length can refuse it; the 500
    // reply has a good body, so only its status can. With Santa already won the log line still
    // appears, but no pop-up opens.
    struct Case {
        const char* name;
        std::string body;
        int status;
        bool santaWon;
        std::optional<std::string> gotLine;  // "Got the server time: ..." when the body parses
        bool showingSanta;
        bool popUpStep;  // the pop-up step ran (only for a month above 0)
    } cases[] = {
        {"December, Santa already won", "12\n", 200, true, "Got the server time: 12", true, true},
        {"July", "7", 200, false, "Got the server time: 7", false, true},
        {"zero", "0", 200, false, "Got the server time: 0", false, false},
        {"negative", "-3", 200, false, "Got the server time: -3", false, false},
        {"not a number", "abc", 200, false, std::nullopt, false, false},
        {"empty", "", 200, false, std::nullopt, false, false},
        {"far past the cap", std::string(100000, '1'), 200, false, std::nullopt, false, false},
        {"just past the cap", "12" + std::string(255, ' '), 200, false, std::nullopt, false, false},
        {"a server error saying 12", "12", 500, false, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(c.body, c.status);
        // The capture lives for the whole test, so lines of the previous case would be counted
        // again.
        log.clear();
        start(server.root(), server.certFile());
        // Set after the load, which brings a new SessionData, and before the frames that deliver
        // the answer on which the pop-up step acts.
        session().unlockSanta = c.santaWon;
        untilAnswered();
        EXPECT_EQ(lines("Got the server time: "), c.gotLine ? 1 : 0);
        if (c.gotLine) {
            EXPECT_TRUE(log.contains(*c.gotLine));
        }
        EXPECT_EQ(log.contains("Showing santa popup due month"), c.showingSanta);
        EXPECT_FALSE(log.contains("Showing halloween popup due month"));
        EXPECT_FALSE(anyPopUp());
        // July counts as done too: the step runs for 7 and finds no season, while 0 and -3 are
        // logged but go no further.
        EXPECT_EQ(must(scene().find<GetTimeFromServer>()).attemptDone, c.popUpStep);
        // Two seconds, so that a skin awarded late would show in the next check.
        frames(120);
        EXPECT_FALSE(session().unlockSanta && !c.santaWon);
        // Emptied while its client is still alive, since the next start() replaces that client.
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
    }
}

TEST_F(MonthTest, DecemberWithTheSkinStillToWinOpensTheSantaPopUp) {
    HttpsTestServer server;
    server.reply("12\n");
    start(server.root(), server.certFile());
    untilAnswered();
    EXPECT_TRUE(log.contains("Got the server time: 12"));
    ASSERT_TRUE(popUp("Santa").activeSelf());
    // Without a pointer down the guard frames simply run out, so the single press that follows is
    // enough to close the pop-up.
    frames(61);
    frameWith([](Input& in) { in.pointerDown({270, 480}); });
    frames(12);
    EXPECT_FALSE(popUp("Santa").activeSelf());
    EXPECT_TRUE(session().unlockSanta);
    EXPECT_FALSE(session().unlockHalloween);
}

TEST_F(MonthTest, ConnectionsThatCannotBeTrustedAreRefused) {
    HttpsTestServer server;
    server.reply("10");
    // Its own certificate is trusted in its case below, so only the host name is left to refuse
    // it.
    HttpsTestServer otherHost("lilyhop.test");
    otherHost.reply("10");
    // A plain server that would answer "10" to anyone who followed a redirect down to it.
    httplib::Server plain;
    plain.Get("/month", [](const httplib::Request&, httplib::Response& res) { res.set_content("10", "text/plain"); });
    // Binding comes first, so the port is known before the thread starts; listen_after_bind()
    // blocks until stop() and needs a thread of its own.
    const int plainPort = plain.bind_to_any_port("127.0.0.1");
    std::thread plainThread([&] { plain.listen_after_bind(); });
    HttpsTestServer redirecting;
    redirecting.redirectTo("http://localhost:" + std::to_string(plainPort) + "/month");

    // In each row one thing is wrong and the rest would work. The redirecting server, for one, has
    // a trusted certificate, so the first hop succeeds and only the step down to HTTP can fail.
    struct Case {
        const char* name;
        std::string root;
        std::string trusted;
    } cases[] = {
        {"a certificate nobody vouches for", server.root(), ""},
        {"a certificate for another host", otherHost.root(), otherHost.certFile()},
        {"plain HTTP", "http://localhost:" + std::to_string(plainPort), ""},
        {"a redirect to plain HTTP", redirecting.root(), redirecting.certFile()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        start(c.root, c.trusted);
        untilAnswered();
        // The line carries the address first asked for, in the redirect case too, not the one it
        // was sent on to.
        EXPECT_EQ(lines("http: GET " + c.root + "/month: "), 1) << "one line names the request";
        EXPECT_EQ(lines("Got the server time: "), 0);
        EXPECT_FALSE(anyPopUp());
        for (Entity* r : std::vector<Entity*>(scene().roots()))
            scene().destroy(r);
        scene().endFrame();
    }
    // The join would wait for ever without the stop before it.
    plain.stop();
    plainThread.join();
}

TEST_F(MonthTest, AServerThatNeverAnswersNeitherStallsTheFramesNorOpensAnything) {
    SilentListener silent;
    start(silent.root(), "", 0.5f);
    const uint64_t before = services().time->frameCount;
    const int framesWhileWaiting = untilAnswered();
    // Each round sleeps at least a millisecond, so the half second of the time-out holds about 500
    // frames at most; 100 leaves room for slower ones.
    EXPECT_GT(framesWhileWaiting, 100) << "frames kept coming while the request hung";
    EXPECT_GE(services().time->frameCount - before, static_cast<uint64_t>(framesWhileWaiting));
    EXPECT_EQ(http->pending(), 0u) << "the time-out ended it";
    EXPECT_EQ(lines("http: GET " + silent.root() + "/month: "), 1);
    EXPECT_EQ(lines("Got the server time: "), 0);
    EXPECT_FALSE(anyPopUp());
}

TEST(MonthService, TheClientSendsOnlyTheRequestLineAndHostAndKeepsNoCookies) {
    HttpsTestServer server;
    server.reply("5");
    HttpClient client(HttpClientOptions{server.certFile()});
    // With no game to step it, the client moves on only through update(). The operation comes back
    // even if it has not finished, so done() is checked before the first value is read.
    auto fetch = [&] {
        AsyncOp<HttpResponse> op = client.send({server.root() + "/month", 5});
        for (int i = 0; i < 20000 && !op.done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            client.update();
        }
        return op;
    };
    AsyncOp<HttpResponse> first = fetch();
    ASSERT_TRUE(first.done());
    EXPECT_TRUE(first.value().ok) << first.value().error;
    EXPECT_EQ(first.value().body, "5");
    // Comparing the whole list of names also rules out the headers a client usually adds by
    // itself, such as User-Agent or Accept.
    EXPECT_EQ(server.lastHeaders(), std::vector<std::string>{"Host"});
    AsyncOp<HttpResponse> second = fetch();
    EXPECT_TRUE(second.value().ok);
    EXPECT_EQ(server.lastHeaders(), std::vector<std::string>{"Host"}) << "the cookie offered was not kept";
}

TEST(MonthService, AFailedRequestSaysWhatHappened) {
    httplib::Server plain;
    plain.Get("/month", [](const httplib::Request&, httplib::Response& res) { res.set_content("10", "text/plain"); });
    const int plainPort = plain.bind_to_any_port("127.0.0.1");
    std::thread plainThread([&] { plain.listen_after_bind(); });
    const std::string plainRoot = "http://localhost:" + std::to_string(plainPort);
    HttpsTestServer server;
    HttpClient client(HttpClientOptions{server.certFile()});
    // `set` prepares the server for its row and `error` is a fragment the message must contain, so
    // the rest of the wording may change.
    const struct Case {
        const char* what;
        std::function<void()> set;
        std::string root;
        const char* error;
    } cases[] = {
        {"a reply header of a megabyte", [&] { server.padHeader(1 << 20); }, server.root(), "header too long"},
        {"a reply header of 20 KB", [&] { server.padHeader(20 << 10); }, server.root(), "header too long"},
        {"a redirect to plain http", [&] { server.redirectTo(plainRoot + "/month"); }, server.root(),
         "redirect to plain http refused"},
        {"a redirect to another protocol", [&] { server.redirectTo("ftp://localhost/month"); }, server.root(),
         "redirect to ftp refused"},
        {"plain http", [] {}, plainRoot, "not an https URL"},
        {"a reply too long", [&] { server.reply(std::string(300, '1')); }, server.root(), "longer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ordinary reply and no padding come back first and the row's own change goes on top;
        // in the other order the reset would undo it.
        server.reply("10");
        server.padHeader(0);
        c.set();
        AsyncOp<HttpResponse> op = client.send({c.root + "/month", 10});
        for (int i = 0; i < 20000 && !op.done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            client.update();
        }
        ASSERT_TRUE(op.done());
        EXPECT_FALSE(op.value().ok);
        EXPECT_NE(op.value().error.find(c.error), std::string::npos) << "[" << op.value().error << "]";
    }
    server.reply("10");
    // 4000 bytes pass and the 20 KB of the earlier row, 20480 bytes, do not, so the header limit
    // lies between the two.
    server.padHeader(4000);
    AsyncOp<HttpResponse> op = client.send({server.root() + "/month", 10});
    for (int i = 0; i < 20000 && !op.done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        client.update();
    }
    EXPECT_TRUE(op.done() && op.value().ok) << "a header of a few kilobytes is no fault";
    plain.stop();
    plainThread.join();
}

TEST(MonthService, MonthTextAndAddress) {
    // Blanks around the number and one sign are accepted; anything else beside the digits refuses
    // the whole text, and a number too big for an int is refused rather than wrapped. 0 and -3 are
    // parsed here, because the check for a real month comes later.
    struct Case {
        const char* body;
        std::optional<int> month;
    } cases[] = {
        {"12", 12},
        {"12\n", 12},
        {" \t+7\r\n", 7},
        {"-3", -3},
        {"0", 0},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"1 2", std::nullopt},
        {"12abc", std::nullopt},
        {"+", std::nullopt},
        {"0x0A", std::nullopt},
        {"99999999999", std::nullopt},
        {"--3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTimeFromServer::parseMonth(c.body), c.month) << '"' << c.body << '"';

    // An address from the state wins over the host of the build, and its closing slash is not
    // doubled before "month". With neither, the URL is empty.
    const struct {
        const char* root;
        const char* buildHost;
        const char* url;
    } addresses[] = {
        {"", "month.example", "https://month.example/month"},
        {"https://localhost:8443/", "month.example", "https://localhost:8443/month"},
        {"https://localhost:8443/", "", "https://localhost:8443/month"},
        {"", "", ""},  // no service anywhere: nothing is asked
    };
    for (const auto& a : addresses)
        EXPECT_EQ(GetTimeFromServer::monthUrl({a.root}, a.buildHost), a.url) << a.root << " / " << a.buildHost;
    // The host argument defaults to the one of the build, so leaving it out and passing it must
    // agree.
    EXPECT_EQ(GetTimeFromServer::monthUrl({}), GetTimeFromServer::monthUrl({}, build::monthHost));
    EXPECT_EQ(GetTimeFromServer::monthUrl({"https://localhost:8443/"}), "https://localhost:8443/month");
}

// A build made without a month host (the default) sends no request that could only fail, and says
// so once.
TEST_F(MonthTest, WithoutAMonthHostNothingIsAskedAndOneLineSaysSo) {
    // With a host built in, the empty address would fall back to it and the test would call a real
    // service.
    if (*build::monthHost != '\0') GTEST_SKIP() << "this build asks " << build::monthHost;
    start("", "");
    // The request would leave in the first frame, so five are enough to show that none does.
    frames(5);
    EXPECT_EQ(http->pending(), 0u);
    EXPECT_EQ(lines(GetTimeFromServer::kNoHostLine), 1);
    EXPECT_EQ(lines("http: "), 0) << "no request was sent";
    EXPECT_FALSE(anyPopUp());
}

}  // namespace
}  // namespace lh::test
