// Web requests against a server this test runs on 127.0.0.1; nothing leaves the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

#include "engine/net/net_system.h"
#include "engine/net/web_request.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "tests/engine/net/loopback_server.h"

namespace engine {

void PrintTo(WebResult result, std::ostream* out) {
  // Indexed by the enum's value, so the names must follow the order of WebResult, and a new value
  // needs a name here.
  static const char* names[] = {"InProgress", "Success", "ConnectionError", "ProtocolError", "DataProcessingError"};
  *out << names[int(result)];
}

namespace {

using velkaro_test::HttpRequest;
using velkaro_test::LoopbackServer;

// An engine with one network service in it. The engine owns the service, so the net pointer is
// good only as long as the engine is.
struct NetWorld {
  explicit NetWorld(NetConfig config = {}) { net = &engine.addService(std::make_unique<NetSystem>(std::move(config))); }

  // Steps frames (with a little real time between them) until the request is done.
  void runUntilDone(const WebRequest& request, double seconds = 5.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!request.isDone() && std::chrono::steady_clock::now() < deadline) {
      // Requests move forward and report their results from within the frame, so a loop that only
      // slept would never see one finish.
      engine.frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on to
    // its own checks.
    ASSERT_TRUE(request.isDone()) << request.url() << " still running after " << seconds << " s";
  }

  Engine engine;
  NetSystem* net = nullptr;
};

TEST(WebRequest, GetSendsHeadersAndEscapedQueryAndCallsBackOnTheMainThread) {
  LoopbackServer server([](int socket, const HttpRequest&) { LoopbackServer::reply(socket, 200, "1.3"); });
  // Declared after the server and so destroyed before it: the client side goes down before the
  // server waits for its thread.
  NetWorld world;
  const std::string url = buildUrl(server.url("/get_version.php"),
                                   {{"package", "com.velkaro.rally"}, {"q", "a b&c=d/\xC3\xA9+?#"}});
  // Reserved characters in a value are escaped so they can't split the query: & becomes %26, =
  // becomes %3D, and a space %20 rather than +. The two UTF-8 bytes of the accented letter give
  // %C3%A9.
  EXPECT_EQ(url, server.url("/get_version.php?package=com.velkaro.rally&q=a%20b%26c%3Dd%2F%C3%A9%2B%3F%23"));
  // An address that already has a query gets & in front of the new pair instead of a second
  // question mark.
  EXPECT_EQ(buildUrl("https://h/p?x=1", {{"y", "2"}}), "https://h/p?x=1&y=2");

  auto request = WebRequest::get(url);
  request->setRequestHeader("publisherID", "5f3a");
  request->setRequestHeader("deviceId", "dev-1");
  request->setRequestHeader("creative", "");
  request->setRequestHeader("placementID", "9");
  request->setRequestHeader("placementID", "4");  // replaces, keeps its place
  int calls = 0;
  std::thread::id callbackThread;
  request->onComplete([&](WebRequest& done) {
    ++calls;
    callbackThread = std::this_thread::get_id();
    EXPECT_EQ(done.text(), "1.3");
  });
  request->send();
  // send() only starts the request. Its result arrives in a later frame, which leaves the caller
  // time to finish its own setup.
  EXPECT_FALSE(request->isDone());
  world.runUntilDone(*request);

  EXPECT_EQ(request->result(), WebResult::Success) << request->error();
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->text(), "1.3");
  EXPECT_EQ(calls, 1);
  // The thread that steps the frames is also the one that gets the callback, so callbacks can
  // touch engine state without locks.
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  ASSERT_EQ(server.requests().size(), 1u);
  const HttpRequest seen = server.requests()[0];
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.target, "/get_version.php?package=com.velkaro.rally&q=a%20b%26c%3Dd%2F%C3%A9%2B%3F%23");
  EXPECT_EQ(seen.headers.at("publisherID"), "5f3a");
  EXPECT_EQ(seen.headers.at("deviceId"), "dev-1");
  // at() throws when the name is absent, so this also shows that a header with an empty value is
  // sent and not dropped.
  EXPECT_EQ(seen.headers.at("creative"), "");
  EXPECT_EQ(seen.headers.at("placementID"), "4");
  // The HTTP library adds headers of its own, so only the four set here are compared. placementID
  // was set twice but must appear once.
  std::vector<std::string> ours;
  for (const auto& name : seen.headerOrder)
    if (name == "publisherID" || name == "deviceId" || name == "creative" || name == "placementID") ours.push_back(name);
  EXPECT_EQ(ours, (std::vector<std::string>{"publisherID", "deviceId", "creative", "placementID"}));
}

TEST(WebRequest, PostSendsItsBodyAndAnErrorStatusIsAProtocolErrorWithItsBody) {
  // The reply repeats the body it received, so one comparison shows both that the body was sent
  // and that the text of an error reply is kept.
  LoopbackServer server([](int socket, const HttpRequest& r) { LoopbackServer::reply(socket, 503, "busy:" + r.body); });
  NetWorld world;
  auto request = WebRequest::post(server.url("/api/app_statistics"), "action=click&proCode=7");
  request->send();
  world.runUntilDone(*request);
  EXPECT_EQ(request->result(), WebResult::ProtocolError);
  EXPECT_EQ(request->responseCode(), 503);
  EXPECT_EQ(request->text(), "busy:action=click&proCode=7");
  EXPECT_EQ(request->error(), "HTTP 503");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "POST");
  EXPECT_EQ(server.requests()[0].headers.at("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(WebRequest, ASilentServerTimesOutWithoutBlockingAFrame) {
  LoopbackServer server([](int socket, const HttpRequest&) { LoopbackServer::holdUntilClosed(socket); });
  NetConfig config;
  // Well below the 3 s for which the handler stays silent, so the client's timeout ends the wait
  // and the handler then sees the connection close.
  config.timeoutSeconds = 0.3;
  NetWorld world(config);
  auto request = WebRequest::get(server.url("/api/app_get"));
  request->send();
  double longestFrame = 0;
  const auto start = std::chrono::steady_clock::now();
  // This loop stands in for runUntilDone because each frame has to be timed by itself.
  while (!request->isDone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    const auto before = std::chrono::steady_clock::now();
    world.engine.frame(1.0 / 60);
    longestFrame = std::max(longestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_NE(request->error().find("Timeout"), std::string::npos) << request->error();
  EXPECT_EQ(request->responseCode(), 0);
  // A frame that waited for the reply would last about the 0.3 s of the timeout, three times this
  // bound.
  EXPECT_LT(longestFrame, 0.1) << "a frame waited on the network";
}

TEST(WebRequest, ABodyOverTheCapFailsWithoutBeingReadToTheEnd) {
  constexpr size_t kStreamed = size_t(64) << 20;
  // Written by the server's thread and read by the test, hence atomic. It is declared before the
  // server so that it outlives the handler that refers to it.
  std::atomic<size_t> sentBytes{0};
  LoopbackServer server([&](int socket, const HttpRequest& r) {
    if (r.target == "/declared") {
      // The declared length alone is enough to refuse it.
      LoopbackServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\nConnection: close\r\n\r\n");
      return;
    }
    // No length: the reader has to count, and stop reading.
    LoopbackServer::sendAll(socket, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    const std::string chunk(64 * 1024, 'x');
    while (sentBytes < kStreamed && LoopbackServer::sendAll(socket, chunk)) sentBytes += chunk.size();
  });
  NetConfig config;
  // 1048576 bytes, so the declared length of 5000000 is over the cap before any body arrives.
  config.maxTextBytes = 1 << 20;
  NetWorld world(config);
  for (const char* path : {"/declared", "/streamed"}) {
    SCOPED_TRACE(path);
    auto request = WebRequest::get(server.url(path));
    request->send();
    world.runUntilDone(*request);
    EXPECT_EQ(request->result(), WebResult::DataProcessingError) << request->error();
    // A refused body leaves no partial text behind, even when part of it had been received.
    EXPECT_TRUE(request->text().empty());
  }
  // Socket buffers let the sender run somewhat ahead of the reader, so the check is only that the
  // 64 MiB were not all taken.
  EXPECT_LT(sentBytes.load(), kStreamed);
}

// The default caps: 64 KiB for a text reply, 2 MiB for a picture; one byte more is refused, and
// the error names the cap it met.
TEST(WebRequest, TextAndPictureRepliesHaveCapsOfTheirOwn) {
  constexpr std::size_t kText = 64 << 10, kPicture = 2 << 20;
  LoopbackServer server([](int socket, const HttpRequest& r) {
    // The wanted size is the last part of the path: "/text/65537" asks for 65537 bytes.
    const std::size_t size = std::stoul(r.target.substr(r.target.rfind('/') + 1));
    LoopbackServer::reply(socket, 200, std::string(size, 'x'));
  });
  NetWorld world;
  struct Case {
    bool picture;
    std::size_t size;
    const char* error;  // empty: read to the end (a picture then fails only as one)
  };
  // The third row is one byte over the text cap but must be read in full and then fail as a
  // picture, which shows that the text cap does not apply to pictures.
  const Case cases[] = {
      {false, kText, ""},
      {false, kText + 1, "reply body over the limit of 65536 bytes"},
      {true, kText + 1, "not a picture"},
      {true, kPicture + 1, "reply body over the limit of 2097152 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.picture ? " picture" : " text"));
    const std::string url = server.url((c.picture ? "/picture/" : "/text/") + std::to_string(c.size));
    auto request = c.picture ? WebRequest::getTexture(url) : WebRequest::get(url);
    request->send();
    world.runUntilDone(*request);
    if (!c.picture && !*c.error) {
      EXPECT_EQ(request->result(), WebResult::Success) << request->error();
      EXPECT_EQ(request->text().size(), c.size);
      continue;
    }
    EXPECT_EQ(request->result(), WebResult::DataProcessingError);
    // Looks for the message within the error, which may hold more words around it.
    EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
  }
}

// A reply that keeps trickling below the low-speed limit is dropped after the low-speed time, long
// before its total timeout.
TEST(WebRequest, AServerBelowTheLowSpeedLimitIsCutOff) {
  std::atomic<int> trickled{0};
  LoopbackServer server([&](int socket, const HttpRequest&) {
    LoopbackServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    // One byte per 100 ms is about 10 bytes a second, far below the default limit of 256. All 40
    // would take 4 s, and sendAll fails earlier once the client has hung up.
    for (int i = 0; i < 40 && LoopbackServer::sendAll(socket, "x"); ++i, ++trickled)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  NetConfig config;
  config.lowSpeedSeconds = 1;  // 5 s by default; the rule is the same
  NetWorld world(config);
  auto request = WebRequest::get(server.url("/slow"));
  request->send();
  const auto start = std::chrono::steady_clock::now();
  world.runUntilDone(*request, 5.0);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_NE(request->error().find("Timeout"), std::string::npos) << request->error();
  // Bytes had been arriving, so the cut came from their slow rate and not from a silent server.
  EXPECT_GT(trickled.load(), 2) << "the server was still sending";
  // Ends before the handler's 4 s are over and long before the default total timeout of 15 s, so
  // neither of those can explain the result.
  EXPECT_LT(took, 3.5);
}

// A server that answers a byte at a time never holds a request past its total timeout.
TEST(WebRequest, ATricklingServerTimesOutMidReply) {
  std::atomic<int> trickled{0};
  LoopbackServer server([&](int socket, const HttpRequest&) {
    // There is no blank line after the headers, so the trickled bytes extend the header block and
    // the body never begins.
    LoopbackServer::sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n");
    for (int i = 0; i < 100 && LoopbackServer::sendAll(socket, "x"); ++i, ++trickled)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  NetConfig config;
  // The low-speed rule needs 5 s by default, so at 0.3 s only the total timeout can end this
  // request.
  config.timeoutSeconds = 0.3;
  NetWorld world(config);
  auto request = WebRequest::get(server.url("/api/app_get"));
  request->send();
  const auto start = std::chrono::steady_clock::now();
  world.runUntilDone(*request, 3.0);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(request->result(), WebResult::ConnectionError);
  EXPECT_NE(request->error().find("Timeout"), std::string::npos) << request->error();
  EXPECT_GT(trickled.load(), 0) << "the server was still sending";
  // The handler would go on for at least 2 s if nobody hung up.
  EXPECT_LT(took, 2.0);
}

// Headers are refused past 64 KiB, as one giant line or as many small ones, and say so.
TEST(WebRequest, HugeHeadersAreRefusedAsTooLarge) {
  LoopbackServer server([](int socket, const HttpRequest& r) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    if (r.target == "/giant") head += "X-Giant: " + std::string(10 << 20, 'a') + "\r\n";
    // Each line is small, 72 to 75 bytes with its line end, but 2000 of them come to 148890 bytes.
    // The limit therefore has to count the headers together, not one line at a time.
    if (r.target == "/many")
      for (int i = 0; i < 2000; ++i) head += "X-Line-" + std::to_string(i) + ": " + std::string(60, 'b') + "\r\n";
    // This line is 60010 bytes; with the status line, the length header and the closing blank line
    // the head is 60048, still under 65536.
    if (r.target == "/fits") head += "X-Fits: " + std::string(60000, 'c') + "\r\n";
    LoopbackServer::sendAll(socket, head + "\r\nok");
  });
  NetWorld world;
  struct Case {
    const char* path;
    WebResult result;
    const char* error;
  };
  const Case cases[] = {
      {"/giant", WebResult::DataProcessingError, "reply headers over the limit of 65536 bytes"},
      {"/many", WebResult::DataProcessingError, "reply headers over the limit of 65536 bytes"},
      {"/fits", WebResult::Success, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = WebRequest::get(server.url(c.path));
    request->send();
    world.runUntilDone(*request);
    EXPECT_EQ(request->result(), c.result);
    EXPECT_EQ(request->error(), c.error);
    EXPECT_EQ(request->text(), c.result == WebResult::Success ? "ok" : "");
  }
}

// A timeout that would mean "none" to curl (0, negative, NaN) or is no timeout at all falls back to
// the default with a warning; the settings file refuses such values before they get here.
TEST(WebRequest, BadTimeoutValuesFallBackToTheDefaults) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  initLogging("info");
  // Covers zero, negative, not-a-number and both infinities, plus 1e9, which is finite but too
  // long to be accepted.
  for (double bad : {0.0, -1.0, nan, inf, -inf, 1e9}) {
    SCOPED_TRACE(bad);
    NetConfig config;
    config.timeoutSeconds = bad;
    config.connectTimeoutSeconds = bad;
    // Made anew for each value, and before the service because the warnings are written while that
    // is constructed. Two are expected, one for each bad setting.
    LogCapture log;
    NetSystem net(config);
    EXPECT_EQ(net.config().timeoutSeconds, 15.0);
    EXPECT_EQ(net.config().connectTimeoutSeconds, 5.0);
    EXPECT_EQ(log.count("is no timeout; using"), 2u);
  }
  // Values at the edge of what the settings accept, 0.001 s and 600 s, must pass through
  // unchanged.
  NetConfig good;
  good.timeoutSeconds = 0.001;
  good.connectTimeoutSeconds = 600;
  NetSystem net(good);
  EXPECT_EQ(net.config().timeoutSeconds, 0.001);
  EXPECT_EQ(net.config().connectTimeoutSeconds, 600);
}

TEST(WebRequest, ARedirectIsNotFollowed) {
  LoopbackServer server([&](int socket, const HttpRequest& r) {
    // Following the redirect would bring a second request and the text "followed"; instead the 302
    // itself is the result and the server sees one request.
    if (r.target == "/moved") LoopbackServer::reply(socket, 302, "", "Location: /target\r\n");
    else LoopbackServer::reply(socket, 200, "followed");
  });
  NetWorld world;
  auto request = WebRequest::get(server.url("/moved"));
  request->send();
  world.runUntilDone(*request);
  EXPECT_EQ(request->result(), WebResult::ProtocolError);
  EXPECT_EQ(request->responseCode(), 302);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(WebRequest, AddressesOutsideThePolicyAreRefusedWithoutConnecting) {
  LoopbackServer server([](int socket, const HttpRequest&) { LoopbackServer::reply(socket, 200, "reached"); });
  const std::string port = std::to_string(server.port());
  NetWorld world;
  // Several rows only resemble the local machine: "127.0.0.1.example" begins with the loopback
  // address but is another host, so comparing the start of the name would not be enough.
  const std::vector<std::string> refused = {
      "http://example.com/get_version.php",
      "http://localhost.example:" + port + "/",
      "http://127.0.0.1.example:" + port + "/",
      "http://[::ffff:127.0.0.1]:" + port + "/",
      "http://0.0.0.0:" + port + "/",  // reaches this machine, yet not a loopback address
      "ftp://127.0.0.1:" + port + "/",
      "file:///etc/passwd",
      "127.0.0.1:" + port + "/no-scheme",
      "not a url at all",
  };
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    auto request = WebRequest::get(url);
    bool called = false;
    request->onComplete([&](WebRequest&) { called = true; });
    request->send();
    // A refused request takes the same path as one that ran: the callback never comes from inside
    // send(), and a single frame is enough to deliver it.
    EXPECT_FALSE(request->isDone()) << "refusals are reported at the next poll, like any result";
    world.engine.frame(1.0 / 60);
    EXPECT_TRUE(called);
    EXPECT_EQ(request->result(), WebResult::ConnectionError);
    EXPECT_EQ(request->responseCode(), 0);
  }
  // A header that would smuggle another header in is refused too.
  auto smuggler = WebRequest::get(server.url("/"));
  // The line break would end the deviceId line and make X-Admin a header of its own.
  smuggler->setRequestHeader("deviceId", "x\r\nX-Admin: 1");
  smuggler->send();
  world.runUntilDone(*smuggler);
  EXPECT_EQ(smuggler->result(), WebResult::ConnectionError);
  // Connections are counted on accept, so zero means that none of the refused requests even
  // reached the server, not just that no request was read.
  EXPECT_EQ(server.connections(), 0);

  // The same server over loopback names is reachable.
  for (const std::string& url : {server.url("/"), "http://localhost:" + port + "/"}) {
    auto request = WebRequest::get(url);
    request->send();
    world.runUntilDone(*request);
    EXPECT_EQ(request->text(), "reached") << url << ": " << request->error();
  }
}

TEST(WebRequest, RunningRequestsAreCancelledWhenTheEngineGoesDownOrOnAbort) {
  LoopbackServer server([](int socket, const HttpRequest&) { LoopbackServer::holdUntilClosed(socket); });
  // Held outside the inner block so that both requests outlive the engine and can be looked at
  // after it is gone.
  std::shared_ptr<WebRequest> kept, aborted;
  bool called = false;
  {
    NetWorld world;
    kept = WebRequest::get(server.url("/slow"));
    kept->onComplete([&](WebRequest&) { called = true; });
    kept->send();
    aborted = WebRequest::get(server.url("/slow"));
    aborted->onComplete([&](WebRequest&) { called = true; });
    aborted->send();
    world.engine.frame(1.0 / 60);
    aborted->abort();
    EXPECT_EQ(aborted->error(), "aborted");
    // An aborted request leaves the running count at once, without waiting for another frame.
    EXPECT_EQ(world.net->runningCount(), 1u);
  }
  // Leaving the block destroyed the engine, and that finished the request still running. Its end
  // is told apart from an abort only by the error text.
  EXPECT_EQ(kept->result(), WebResult::ConnectionError);
  EXPECT_EQ(kept->error(), "cancelled");
  EXPECT_EQ(aborted->result(), WebResult::ConnectionError);
  // Neither an abort nor the engine's end runs the callback, so code that waits on it must not
  // count on being told of them.
  EXPECT_FALSE(called);
  kept->abort();  // after the service is gone: nothing to do, nothing to crash
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WebRequest, TextureDownloadDecodesAGoodPictureAndRefusesHostileOnes) {
  PixelImage image{3, 2, {}};
  // Red goes up by 40 per pixel, from 0 to 200, so all six differ and a swapped row or column
  // would show.
  for (int i = 0; i < 6; ++i) image.rgba.insert(image.rgba.end(), {std::uint8_t(i * 40), 10, 200, 255});
  const auto dir = std::filesystem::temp_directory_path() / ("velkaro-net-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(writePng(dir / "good.png", image));
  std::map<std::string, std::string> bodies = {{"/good.png", readFile(dir / "good.png")},
                                               {"/text.png", "<html>not a picture</html>"}};
  std::filesystem::remove_all(dir);
  // Same header, claiming 100000 x 100000 pixels.
  std::string giant = bodies["/good.png"];
  // In a PNG the width is at byte 16 and the height at byte 20, high byte first; 00 01 86 A0 is
  // 100000. The length is given because the text starts with a zero byte.
  for (int i : {16, 20}) giant.replace(size_t(i), 4, std::string("\x00\x01\x86\xA0", 4));
  bodies["/giant.png"] = giant;
  // The signature and header chunk take 33 bytes, so the cut falls 7 bytes into the next chunk,
  // before its data.
  bodies["/truncated.png"] = bodies["/good.png"].substr(0, 40);
  for (const auto& entry : std::filesystem::directory_iterator(VELKARO_FIXTURES "/pictures"))
    bodies["/fixture-" + entry.path().filename().string()] = readFile(entry.path());
  // Four bodies are made above, so at least two must come from the fixture folder; an empty folder
  // would otherwise pass unnoticed.
  ASSERT_GE(bodies.size(), 6u) << "the hostile pictures are missing";

  // The handler reads the map from the server's thread without a lock, which works because nothing
  // changes it from here on.
  LoopbackServer server([&](int socket, const HttpRequest& r) { LoopbackServer::reply(socket, 200, bodies.at(r.target)); });
  NetWorld world;
  for (const auto& [path, body] : bodies) {
    SCOPED_TRACE(path);
    auto request = WebRequest::getTexture(server.url(path));
    request->send();
    world.runUntilDone(*request);
    if (path == "/good.png") {
      ASSERT_EQ(request->result(), WebResult::Success) << request->error();
      ASSERT_TRUE(request->texture());
      EXPECT_EQ(request->texture()->width(), 3);
      EXPECT_EQ(request->texture()->height(), 2);
      // With two rows, row 1 of the texture is row 0 of the source, so this is the second pixel
      // written, with red 40.
      EXPECT_EQ(request->texture()->pixel(1, 1), image.pixel(1, 0));  // stored bottom row first
    } else {
      EXPECT_EQ(request->result(), WebResult::DataProcessingError);
      EXPECT_FALSE(request->texture());
    }
  }
}

// A JPEG whose Huffman table declares 257 codes once had the image library write past its table.
TEST(PictureDecode, AGoodJpegDecodesAndAHuffmanTableOver256CodesIsRefused) {
  const std::string good = readFile(VELKARO_FIXTURES "/jpeg/blue.jpg");
  const std::string bad = readFile(VELKARO_FIXTURES "/jpeg/huffman-257-codes.jpg");
  // The span only points into the string, so the string must stay alive and unchanged while the
  // picture is decoded.
  auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
  const DecodedPicture picture = tryDecodePicture(bytes(good));
  ASSERT_TRUE(picture.texture) << picture.refusal;
  EXPECT_EQ(picture.texture->width(), 3);
  EXPECT_EQ(picture.texture->height(), 2);
  const DecodedPicture refused = tryDecodePicture(bytes(bad));
  EXPECT_FALSE(refused.texture);
  // Searching backwards from position 0 can match only at the start, so this checks how the
  // refusal begins.
  EXPECT_EQ(refused.refusal.rfind("JPEG refused: ", 0), 0u) << refused.refusal;
}

TEST(WebRequest, RepliesReachTheLogOnOneLineAndCut) {
  // Each control character becomes one question mark, so a reply can't start a log line of its
  // own. The second check shows the cut at 200 characters.
  EXPECT_EQ(printable("ok\r\n[info] forged\x7f"), "ok??[info] forged?");
  EXPECT_EQ(printable(std::string(300, 'a')).size(), 200u);
}

TEST(NetSettings, TheNetSectionFillsTheConfig) {
  SettingsSchema schema;
  declareNetSettings(schema);
  Settings settings = Settings::fromDefaults(schema);
  const NetConfig defaults = netConfigFromSettings(settings);
  EXPECT_EQ(defaults.connectTimeoutSeconds, 5.0);
  EXPECT_EQ(defaults.timeoutSeconds, 15.0);
  EXPECT_EQ(defaults.maxTextBytes, 65536u);
  EXPECT_EQ(defaults.maxPictureBytes, 2097152u);
  // A trickling server is dropped within 10 s: stalled for 5 s below 256 bytes/s.
  EXPECT_EQ(defaults.lowSpeedBytesPerSecond, 256);
  EXPECT_EQ(defaults.lowSpeedSeconds, 5);
  EXPECT_EQ(defaults.storeHost.rfind("https://", 0), 0u);
  // set() gives back an error message or nothing, so a false result here means that the value was
  // taken.
  ASSERT_FALSE(settings.set("net.max_text_body", int64_t(1024)));
  ASSERT_FALSE(settings.set("net.version_host", std::string("http://127.0.0.1:8080")));
  const NetConfig changed = netConfigFromSettings(settings);
  EXPECT_EQ(changed.maxTextBytes, 1024u);
  EXPECT_EQ(changed.versionHost, "http://127.0.0.1:8080");

  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(settings.set("net.timeout", -1.0), "[net] timeout must be from 0.001 to 3600, not -1");
  EXPECT_EQ(settings.set("net.timeout", nan), "[net] timeout must be from 0.001 to 3600, not nan");
  EXPECT_EQ(settings.set("net.connect_timeout", 0.0), "[net] connect_timeout must be from 0.001 to 600, not 0");
  // One is the smallest cap that can be set; a zero is refused and does not stand for "no limit".
  EXPECT_EQ(settings.set("net.max_text_body", int64_t{0}), "[net] max_text_body must be from 1 to 1073741824, not 0");
  // The refused values above left the timeout as it was, at its default.
  EXPECT_EQ(netConfigFromSettings(settings).timeoutSeconds, 15.0);
}

}  // namespace
}  // namespace engine
