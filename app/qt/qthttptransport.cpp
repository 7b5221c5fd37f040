/*
 * Sends HTTP requests through Qt and answers each with a future of a status and body, or of an
 * HttpTransportError. send checks the request, starts it on a network manager of its own and files
 * an Exchange under a fresh id. The signal handlers keep that id and look the exchange up each
 * time, so a late one finds nothing. Data gathers through readAnswer and drain; timeouts and
 * oversized answers go through failAndAbort. Both good and bad ends meet in settle, which takes
 * the exchange out of the map before it completes the promise.
 */
#include "app/qt/qthttptransport.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/logger.h"

namespace qm::app {

using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpTransportError;
using Kind = HttpTransportError::Kind;

struct QtHttpTransport::Exchange {
  explicit Exchange(model::Scheduler& scheduler) : promise(scheduler) {}

  model::Promise<HttpResponse> promise;
  // Owns the reply and the timers.
  QNetworkAccessManager* manager = nullptr;
  QNetworkReply* reply = nullptr;
  // Both timers are null when the request sets no such limit.
  QTimer* connectTimer = nullptr;
  QTimer* totalTimer = nullptr;
  // Never longer than maxAnswerBytes; the subtraction in drain relies on it.
  std::string body;
  // The smaller of the transport's and the request's limit.
  std::size_t maxAnswerBytes = 0;
  // Set before this transport aborts the reply, so that the abort reads as what caused it.
  std::optional<HttpTransportError> failure;
};

namespace {

constexpr const char* kTooLarge = "The answer is too large";
constexpr const char* kTooLargeChinese = "回应过大";

// RFC 9110 token characters: what a method or a header name may consist of.
bool isToken(std::string_view text) {
  // all_of is true for an empty range, so an empty name would pass without this test.
  if (text.empty()) {
    return false;
  }
  constexpr std::string_view marks = "!#$%&'*+-.^_`|~";
  return std::all_of(text.begin(), text.end(), [&](char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || marks.find(c) != std::string_view::npos;
  });
}

// A value with a line break would start a header or a body of the caller's making.
bool isHeaderValue(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set; read as a C string, the literal would end
  // after the line feed.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<QUrl> sendableUrl(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  // A text without a scheme, such as "example/path", counts as relative and is refused.
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
    return std::nullopt;
  }
  const QString scheme = url.scheme();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    return std::nullopt;
  }
  return url;
}

// Errors that leave no complete answer; every other error of a reply that carries a status is
// Qt's reading of that status (407 included, which Qt files among the proxy errors), and the
// status is the answer.
bool isTransportFailure(QNetworkReply::NetworkError error) {
  if (error == QNetworkReply::ProxyAuthenticationRequiredError) {
    return false;
  }
  // Qt numbers its connection and proxy errors below ContentAccessDenied and its content errors,
  // such as the one for 404, from there on. ProtocolInvalidOperationError is not listed because Qt
  // reports status 400 with it.
  return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
         error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// The proxy errors named here share the answer of the matching direct error. The default also
// takes NoError, so callers must pass a real error to get a useful text.
HttpTransportError failureOf(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
      return HttpTransportError(Kind::connection, "Connection refused", "连接被拒绝");
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
      return HttpTransportError(Kind::connection, "Host not found", "找不到主机");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
      return HttpTransportError(Kind::connection,
                                "The server closed the connection before it had answered",
                                "服务器在回应之前关闭了连接");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      return HttpTransportError(Kind::connection, "The server could not be reached",
                                "无法连接服务器");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
      return HttpTransportError(Kind::timeout, "The connection timed out", "连接超时");
    case QNetworkReply::SslHandshakeFailedError:
      return HttpTransportError(Kind::other, "The secure connection could not be made",
                                "无法建立安全连接");
    case QNetworkReply::ProtocolFailure:
      return HttpTransportError(Kind::other, "The server's answer could not be read",
                                "无法读取服务器的回应");
    default:
      return HttpTransportError(Kind::other, "The request failed", "请求失败");
  }
}

QTimer* startLimit(QObject* owner, std::int64_t ms) {
  // Zero or less means no limit, told to the caller by a null timer.
  if (ms <= 0) {
    return nullptr;
  }
  auto* timer = new QTimer(owner);
  timer->setSingleShot(true);
  // A limit is never cut short.
  timer->setTimerType(Qt::PreciseTimer);
  // QTimer takes an int: a limit of 3,000,000,000 ms would not fit and becomes 2,147,483,647 ms,
  // about 24.8 days.
  timer->start(static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max())));
  return timer;
}

// Exceptions never leave the network signals' handlers.
template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    model::logError(std::string("An HTTP exchange failed: ") + e.what());
  } catch (...) {
    model::logError("An HTTP exchange failed");
  }
}

}  // namespace

QtHttpTransport::QtHttpTransport(model::Scheduler& scheduler, QtHttpTransportOptions options,
                                 QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_options(options) {}

QtHttpTransport::~QtHttpTransport() {
  // Handlers that still fire while the managers go find nothing left.
  auto open = std::exchange(m_exchanges, {});
  // Each request still open is answered with a cancellation, so no future is left waiting. The
  // manager goes first and takes its reply and timers along.
  for (auto& [id, exchange] : open) {
    delete exchange->manager;
    exchange->promise.setException(
        HttpTransportError(Kind::other, "The request was cancelled", "请求已取消"));
  }
}

model::Future<HttpResponse> QtHttpTransport::send(const HttpRequest& request) {
  // A refused request still answers through a future, already failed, before an exchange is made
  // or anything is sent.
  const auto refuse = [this](const char* message, const char* chinese) {
    return model::Future<HttpResponse>::failed(
        m_scheduler, std::make_exception_ptr(HttpTransportError(Kind::other, message, chinese)));
  };
  const std::optional<QUrl> url = sendableUrl(request.url);
  if (!url) {
    return refuse("Only http and https addresses can be sent to",
                  "只能向 http 和 https 地址发送请求");
  }
  if (!isToken(request.method)) {
    return refuse("The request method is not valid", "请求方法无效");
  }
  QNetworkRequest networkRequest(*url);
  for (const auto& [name, value] : request.headers) {
    if (!isToken(name) || !isHeaderValue(value)) {
      return refuse("A request header is not valid", "请求头无效");
    }
    networkRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  // Qt could otherwise follow redirects by itself; this way a 3xx status reaches the caller as the
  // answer.
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                              QNetworkRequest::ManualRedirectPolicy);

  const std::uint64_t id = ++m_lastId;
  auto exchange = std::make_unique<Exchange>(m_scheduler);
  // Stays valid after the unique_ptr moves into the map, since the Exchange itself does not move.
  Exchange& ex = *exchange;
  // Zero means the transport's own limit. A request may lower that limit but not raise it: with
  // 5000 here and 8000 asked for, 5000 holds.
  ex.maxAnswerBytes = request.maxAnswerBytes > 0
                          ? std::min(request.maxAnswerBytes, m_options.maxAnswerBytes)
                          : m_options.maxAnswerBytes;
  // Has no parent: settle or the destructor must delete it.
  ex.manager = new QNetworkAccessManager();
  if (!m_options.useProxy) {
    ex.manager->setProxy(QNetworkProxy::NoProxy);
  }
  ex.reply =
      ex.manager->sendCustomRequest(networkRequest, QByteArray::fromStdString(request.method),
                                    QByteArray::fromStdString(request.body));
  ex.connectTimer = startLimit(ex.manager, request.connectTimeoutMs);
  ex.totalTimer = startLimit(ex.manager, request.totalTimeoutMs);
  // Filed before the signals are connected, because their handlers find the exchange only through
  // the map.
  m_exchanges.emplace(id, std::move(exchange));

  // Any sign that the connection stands ends the connect limit, while the total limit runs on. It
  // may run many times for one exchange, or after it has settled.
  const auto connected = [this, id] {
    if (const auto it = m_exchanges.find(id); it != m_exchanges.end() && it->second->connectTimer) {
      it->second->connectTimer->stop();
    }
  };
  if (ex.connectTimer) {
    connect(ex.connectTimer, &QTimer::timeout, this, [this, id] { onTimeOut(id, true); });
  }
  if (ex.totalTimer) {
    connect(ex.totalTimer, &QTimer::timeout, this, [this, id] { onTimeOut(id, false); });
  }
  connect(ex.reply, &QNetworkReply::requestSent, this, connected);
  connect(ex.reply, &QNetworkReply::uploadProgress, this, [connected](qint64 sent, qint64) {
    // A progress report of zero bytes does not show that the connection is open.
    if (sent > 0) {
      connected();
    }
  });
  connect(ex.reply, &QNetworkReply::metaDataChanged, this, [this, id, connected] {
    connected();
    guarded([&] {
      const auto it = m_exchanges.find(id);
      if (it == m_exchanges.end()) {
        return;
      }
      // Refuse a declared size at once instead of reading up to the limit first.
      bool known = false;
      const qlonglong length =
          it->second->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
      // The sign is tested before the cast, which would turn a negative length into a huge one.
      // Without a usable length, drain enforces the limit as the data arrives.
      if (known && length > 0 &&
          static_cast<unsigned long long>(length) > it->second->maxAnswerBytes) {
        failAndAbort(id, Kind::other, kTooLarge, kTooLargeChinese);
      }
    });
  });
  connect(ex.reply, &QNetworkReply::readyRead, this, [this, id, connected] {
    connected();
    guarded([&] { readAnswer(id); });
  });
  connect(ex.reply, &QNetworkReply::finished, this, [this, id] { guarded([&] { settle(id); }); });
  return ex.promise.future();
}

void QtHttpTransport::onTimeOut(std::uint64_t id, bool connecting) {
  guarded([&] {
    failAndAbort(
        id, Kind::timeout,
        connecting ? "The connection did not open in time" : "The server did not answer in time",
        connecting ? "连接未能及时建立" : "服务器未能及时回应");
  });
}

void QtHttpTransport::readAnswer(std::uint64_t id) {
  const auto it = m_exchanges.find(id);
  // Once a failure is set the outcome is decided, so data that still arrives is not read.
  if (it != m_exchanges.end() && !it->second->failure && !drain(*it->second)) {
    failAndAbort(id, Kind::other, kTooLarge, kTooLargeChinese);
  }
}

// Moves what the reply holds now into the body. False means the limit would be passed; that chunk
// is then dropped and the body stays as it was.
bool QtHttpTransport::drain(Exchange& ex) const {
  const QByteArray chunk = ex.reply->readAll();
  const auto size = static_cast<std::size_t>(chunk.size());
  // Subtracting avoids an overflowing sum. With a limit of 100 and 90 bytes held, a chunk of 10
  // fits and one of 11 is refused.
  if (size > ex.maxAnswerBytes - ex.body.size()) {
    return false;
  }
  ex.body.append(chunk.constData(), size);
  return true;
}

void QtHttpTransport::failAndAbort(std::uint64_t id, Kind kind, const char* message,
                                   const char* chinese) {
  const auto it = m_exchanges.find(id);
  if (it == m_exchanges.end()) {
    return;
  }
  // The first cause wins: a later timeout or the abort itself does not replace it.
  if (!it->second->failure) {
    it->second->failure.emplace(kind, message, chinese);
  }
  // Aborting finishes the reply, which settles the exchange; settling again does nothing.
  QNetworkReply* reply = it->second->reply;
  // The finished signal can run settle inside this call and remove the map entry, so `it` must not
  // be used afterwards. The reply outlives the call because settle only schedules its manager's
  // deletion.
  reply->abort();
  settle(id);
}

void QtHttpTransport::settle(std::uint64_t id) {
  // A second call for the same id gets an empty node and returns, so the promise cannot be
  // completed twice.
  auto node = m_exchanges.extract(id);
  if (node.empty()) {
    return;
  }
  const std::unique_ptr<Exchange> ex = std::move(node.mapped());
  QNetworkReply* reply = ex->reply;
  for (QTimer* timer : {ex->connectTimer, ex->totalTimer}) {
    if (timer) {
      timer->stop();
    }
  }
  // Bytes that no readyRead has fetched yet are taken here, under the same limit. After a failure
  // the body is not wanted.
  if (!ex->failure && !drain(*ex)) {
    ex->failure.emplace(Kind::other, kTooLarge, kTooLargeChinese);
  }
  std::optional<HttpResponse> response;
  if (!ex->failure) {
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before the status, because a connection cut halfway can carry status 200 with only
    // part of the body. A plain 404 is no transport failure and becomes a response.
    if (isTransportFailure(error)) {
      ex->failure = failureOf(error);
    } else if (status.isValid()) {
      response = HttpResponse{status.toInt(), std::move(ex->body)};
    } else {
      // A reply with neither error nor status is no HTTP answer; it is reported as one that could
      // not be read.
      ex->failure =
          failureOf(error == QNetworkReply::NoError ? QNetworkReply::ProtocolFailure : error);
    }
  }
  // Still inside the reply's or a timer's signal.
  ex->manager->deleteLater();
  // The promise is completed last, when the exchange is out of the map, its timers are stopped and
  // its manager is due for deletion.
  if (response) {
    ex->promise.setValue(std::move(*response));
  } else {
    ex->promise.setException(*ex->failure);
  }
}

}  // namespace qm::app
