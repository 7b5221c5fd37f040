// quillmor-infer: the built-in inference service as a program.
//   quillmor-infer < request.json        writes the answer, or the reason to standard error
//   quillmor-infer --serve [--port N]    serves POST /infer/ on 127.0.0.1 and prints the port
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "infer/inferservice.h"
#include "infer/tool/inferhttpserver.h"
#include "model/jsondepth.h"
#include "model/jsonread.h"

namespace {

constexpr const char* kUsage =
    "usage: quillmor-infer < request.json\n"
    "       quillmor-infer --serve [--port N]\n";

std::optional<int> portOf(std::string_view text) {
  if (text.empty() || text.size() > 5) {
    return std::nullopt;
  }
  int port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

int answerStandardInput() {
  const std::string body{std::istreambuf_iterator<char>(std::cin),
                         std::istreambuf_iterator<char>()};
  const qm::infer::InferResponse response = qm::infer::handleInferRequest(body);
  if (response.status == 200) {
    std::cout << response.body << '\n';
    return std::cout.flush() ? 0 : 1;
  }
  // The service's own {"detail": text}; anything else is shown as it is.
  std::string detail = response.body;
  if (!qm::model::jsonNestsDeeperThan(response.body)) {
    try {
      detail = qm::model::Json::parse(response.body).at("detail").get<std::string>();
    } catch (const std::exception&) {
    }
  }
  std::cerr << detail << '\n';
  return 1;
}

int serve(int port) {
  qm::infer::InferHttpServer server;
  const int bound = server.bind(port);
  if (bound < 0) {
    std::cerr << "Cannot listen on 127.0.0.1 port " << port << '\n';
    return 1;
  }
  // The caller reads the port from the first line to find the service.
  std::cout << bound << std::endl;
  return server.listen() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool serving = false;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--serve") {
      serving = true;
    } else if (arg == "--port" && i + 1 < argc) {
      const auto value = portOf(argv[++i]);
      if (!value) {
        std::cerr << "Not a port number: " << argv[i] << '\n' << kUsage;
        return 2;
      }
      port = *value;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << "Unknown argument: " << arg << '\n' << kUsage;
      return 2;
    }
  }
  return serving ? serve(port) : answerStandardInput();
}
