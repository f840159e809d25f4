// A tiny HTTP/1.1 server on 127.0.0.1 for the net tests: one thread, one connection at a time,
// each answered by the test's handler. It stops when destroyed or after its lifetime at the
// latest, so a broken test cannot hang on it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velkaro_test {

struct HttpRequest {
  std::string method, target, body;
  std::map<std::string, std::string> headers;  // names as sent
  std::vector<std::string> headerOrder;
};

class LoopbackServer {
public:
  // The handler writes the whole reply to the socket; the server closes it afterwards.
  using Handler = std::function<void(int socket, const HttpRequest&)>;

  // The port is left at zero in the address, so the system picks a free one and getsockname reads
  // it back. The thread starts last, once listener and port are set.
  explicit LoopbackServer(Handler handler, std::chrono::seconds lifetime = std::chrono::seconds(20))
      : handler_(std::move(handler)), deadline_(std::chrono::steady_clock::now() + lifetime) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    // The join waits for a handler still at work, so the listener is closed only after the thread
    // has stopped using it. A long handler delays the end of its test.
    thread_.join();
    close(listener_);
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }
  int connections() const { return connections_; }
  std::vector<HttpRequest> requests() const {
    // The server thread may be adding a request, so callers get a copy made under the lock.
    std::lock_guard lock(mutex_);
    return requests_;
  }
  bool stopping() const { return stop_ || std::chrono::steady_clock::now() > deadline_; }

  static bool sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
      // send may take only part of the bytes, so the loop sends the rest. MSG_NOSIGNAL turns a
      // write to a closed connection into an error; without it SIGPIPE could end the whole test
      // program.
      const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(size_t(n));
    }
    return true;
  }
  // Says nothing until the client hangs up (3 s at most).
  static void holdUntilClosed(int socket) {
    pollfd p{socket, POLLIN, 0};
    poll(&p, 1, 3000);
  }
  static void reply(int socket, int status, std::string_view body, std::string_view extraHeaders = "") {
    // Each extra header must bring its own line end, as in "Location: /target\r\n", because the
    // blank line that ends the head follows directly.
    sendAll(socket, "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n" + std::string(extraHeaders) + "\r\n" + std::string(body));
  }

private:
  void run() {
    while (!stopping()) {
      pollfd p{listener_, POLLIN, 0};
      // The short wait lets the loop look at stopping() about every 10 ms while no client comes.
      if (poll(&p, 1, 10) <= 0) continue;
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      // Counted on accept, before anything is read, so a client that connects and sends nothing
      // shows here but not in requests().
      ++connections_;
      timeval limit{2, 0};
      setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
      HttpRequest request;
      if (readRequest(client, request)) {
        {
          std::lock_guard lock(mutex_);
          // The request is recorded before the handler answers, so a test that has seen the reply
          // also finds the request.
          requests_.push_back(request);
        }
        handler_(client, request);
      }
      close(client);
    }
  }

  static bool readRequest(int socket, HttpRequest& out) {
    std::string data;
    char buffer[4096];
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      data.append(buffer, size_t(n));
    }
    size_t lineEnd = data.find("\r\n");
    const std::string first = data.substr(0, lineEnd);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4
    // on: "/a".
    const size_t space1 = first.find(' '), space2 = first.rfind(' ');
    out.method = first.substr(0, space1);
    out.target = first.substr(space1 + 1, space2 - space1 - 1);
    // Each pass reads the line after lineEnd. The last header ends exactly at headEnd, which stops
    // the loop; with no headers the two are equal from the start.
    while (lineEnd < headEnd) {
      const size_t next = data.find("\r\n", lineEnd + 2);
      const std::string line = data.substr(lineEnd + 2, next - lineEnd - 2);
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        // Of a repeated name the map keeps the last value, while headerOrder lists it each time.
        out.headers[line.substr(0, colon)] = value;
        out.headerOrder.push_back(line.substr(0, colon));
      }
      lineEnd = next;
    }
    // The read that completed the head may already hold part of the body; the loop below fetches
    // what Content-Length still asks for.
    out.body = data.substr(headEnd + 4);
    const auto length = out.headers.find("Content-Length");
    const size_t want = length == out.headers.end() ? 0 : std::stoul(length->second);
    while (out.body.size() < want) {
      const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      out.body.append(buffer, size_t(n));
    }
    return true;
  }

  Handler handler_;
  std::chrono::steady_clock::time_point deadline_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::thread thread_;
};

}  // namespace velkaro_test
