/*
 * Runs the game's HTTP server and an optional second listener for promotions. start loads the
 * data, opens the storage, registers the routes, binds the ports and only then launches a
 * listening thread per server. A request's body is read by its route and passed to Impl::answer,
 * which deciphers and checks the fields, runs the endpoint's handler inside a storage transaction
 * and returns JSON text. Worker threads share the catalogue, the config source and the storage, so
 * stop joins the listening threads before it lets the storage go.
 */
#include "server/GameServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "libs/LxLib/crypto/EncryptUtil.h"
#include "server/db/Database.h"
#include "server/db/Storage.h"
#include "server/db/Store.h"
#include "server/game/Catalogue.h"
#include "server/game/JsonOut.h"
#include "server/game/Packets.h"
#include "server/game/ServerConfig.h"
#include "server/handlers/Endpoints.h"
#include "server/http/Envelope.h"
#include "server/http/GuardedServer.h"

#ifndef ORVANTA_SERVER_DATA_DIR
// Used when the build defines no directory; being relative, it depends on the directory the
// process is started in.
#define ORVANTA_SERVER_DATA_DIR "data"
#endif

namespace server {

namespace {

constexpr const char* kGamePrefix = "/OrvantaTCG/";
constexpr const char* kPromotionPrefix = "/promo/";
constexpr size_t kMaxBody = 64 * 1024;  // the longest payload of the game (a store receipt) is far below this

// Builds a complete answer holding nothing but a result packet, so a request that fails before or
// inside its handler still gets JSON the game can read.
std::string refusal(const Outcome& outcome) {
    JsonOut out;
    out.beginObject();
    packets::result(out, outcome.status, outcome.title, outcome.message);
    out.endObject();
    return out.str();
}

int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

struct GameServer::Impl {
    ServerOptions options;
    Catalogue catalogue;
    ConfigSource config;
    std::unique_ptr<Storage> storage;
    // Handed unchanged to each handler through its Context; set once in start before a worker can
    // read it.
    uint64_t seed = 0;
    GuardedServer http;
    GuardedServer promoHttp;
    std::thread thread;
    std::thread promoThread;
    int port = 0;
    int promoPort = 0;
    bool started = false;
    bool used = false;  // an httplib server cannot listen twice

    int64_t now() const { return options.clock ? options.clock() : systemSeconds(); }

    // Turns one form body into the answer text. The checks run from cheap to costly, and a body
    // that fails them is refused before the database is touched. The three malformed cases share
    // one message, so the client can't tell which check failed.
    std::string answer(const Endpoint& endpoint, const std::string& body) {
        std::optional<std::string> value = formValue(body, endpoint.field);
        if (!value) return refusal(Outcome::fail("Malformed request"));
        std::vector<std::string> values;
        // Plain endpoints have exactly one value, the form field itself; the others carry several
        // values packed into one enciphered payload.
        if (endpoint.body == Body::kPlain) {
            values.push_back(*value);
        } else {
            std::optional<std::string> payload = decipherPayload(*value);
            if (!payload) return refusal(Outcome::fail("Malformed request"));
            values = splitFields(*payload);
        }
        if (!validateFields(endpoint.fields, values)) return refusal(Outcome::fail("Malformed request"));
        // The shared pointer keeps this config alive for the whole request, so all attempts of the
        // transaction see the same settings.
        std::shared_ptr<const ServerConfig> current = config.current();
        const Fields fields{std::move(values)};
        std::optional<JsonOut> out;
        Outcome outcome;
        std::string failure;
        // Run again from the start when the database asks for it, so each attempt starts a fresh answer.
        TransactionEnd end = storage->transact(
            [&](Database& db) {
                Store store(db);
                // Each attempt gets a new Store and reads the clock again, while the seed, the
                // catalogue and the config stay the same.
                Context ctx{store, catalogue, *current, now(), seed, {}};
                out.emplace();
                out->beginObject();
                outcome = runHandler(endpoint, ctx, fields, *out);
                // Reports success to transact only for status 0, so a handler that refuses a
                // request must return a non-zero status.
                return outcome.status == 0;
            },
            &failure);
        if (end == TransactionEnd::kBusy || end == TransactionEnd::kFailed) {
            // Only the endpoint and the database's own message: payloads stay out of the log.
            std::fprintf(stderr, "orvanta-server: %s: %s\n", endpoint.path, failure.c_str());
            // Replaces whatever the handler returned: it may have reported success although the
            // transaction did not go through, and the client must not be told so.
            outcome = Outcome::fail(end == TransactionEnd::kBusy ? "Server busy" : "Server error");
        }
        // A failed outcome normally drops the packets written so far and answers with a fresh
        // object. With keepPackets set they stay, and the result is added to the same object,
        // which is still open at this point.
        if (outcome.status != 0 && !outcome.keepPackets) return refusal(outcome);
        packets::result(*out, outcome.status, outcome.title, outcome.message);
        out->endObject();
        return out->str();
    }

    // Turns exceptions into a failed outcome here, so they never pass through transact and the
    // attempt ends like any other refusal. The client sees only a general message; the text of a
    // std::exception goes to the log.
    static Outcome runHandler(const Endpoint& endpoint, Context& ctx, const Fields& fields, JsonOut& out) {
        try {
            return endpoint.handler(ctx, fields, out);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orvanta-server: %s: %s\n", endpoint.path, e.what());
        } catch (...) {
        }
        return Outcome::fail("Server error");
    }

    // Routes of the main listener by full path, for GameServer::answer. Filled before the server
    // starts and only read afterwards, so it needs no lock.
    std::map<std::string, const Endpoint*> paths;

    // The body is read here, chunked or not, and never buffered past kMaxBody: a longer one is refused
    // with a result packet the game can show, and the connection closes.
    void route(httplib::Server& server, const std::string& path, const Endpoint& endpoint) {
        // Both this map and the lambda below refer to the endpoint without copying it, so the
        // table behind endpoints() must outlive the server.
        if (&server == &http) paths[path] = &endpoint;
        server.Post(path, [this, &endpoint](const httplib::Request&, httplib::Response& res,
                                            const httplib::ContentReader& read) {
            std::string body;
            bool tooLong = false;
            bool whole = read([&](const char* data, size_t length) {
                // Checked before appending: with 65000 bytes held, a chunk of 600 would make
                // 65600, over the 65536 allowed, so it is dropped. The assignment sets tooLong and
                // its negation returns false, which stops the reader.
                if (body.size() + length > kMaxBody) return !(tooLong = true);
                body.append(data, length);
                return true;
            });
            if (tooLong) {
                res.status = 200;  // the reader marked the cut-off body as a bad request
                res.set_header("Connection", "close");
                res.set_content(refusal(Outcome::fail("Request too large")), "application/json");
            } else if (!whole) {
                // The body broke off for another reason than its length, so there is nothing to
                // answer and the connection is not reused.
                res.status = 400;
                res.set_header("Connection", "close");
            } else {
                res.set_content(answer(endpoint, body), "application/json");
            }
        });
    }

    void routeAll() {
        for (const Endpoint& e : endpoints()) {
            if (e.site == Site::kGame) {
                route(http, std::string(kGamePrefix) + e.path, e);
                // The badge report is made from the bare server address too.
                if (std::string(e.path) == "social/setBadgeCount") route(http, std::string("/") + e.path, e);
            } else {
                route(http, std::string(kPromotionPrefix) + e.path, e);
                // The second listener knows each promotion path with and without the prefix, so a
                // client set up with either base reaches it.
                route(promoHttp, std::string("/") + e.path, e);
                route(promoHttp, std::string(kPromotionPrefix) + e.path, e);
            }
        }
        // A count of zero or less still gives one worker, since a pool without threads would never
        // serve a connection.
        size_t workers = static_cast<size_t>(std::max(1, options.workerThreads));
        // httplib calls this factory when a server starts listening and owns the pool it returns.
        // Each listener gets its own pool, so a full one does not hold up the other.
        auto threads = [workers] { return new httplib::ThreadPool(workers); };
        for (GuardedServer* server : {&http, &promoHttp}) {
            server->new_task_queue = threads;
            server->setLimits(options.limits);
            // The handlers cap the body themselves; the connection loop caps whole requests.
            server->set_payload_max_length(options.limits.maxRequestBytes);
        }
    }
};

GameServer::GameServer() : impl_(std::make_unique<Impl>()) {}

GameServer::~GameServer() {
    stop();
}

namespace {

// Binds without accepting yet and stores the port really used in *port. With wanted 0 the system
// picks one, and httplib reports a failure as a negative number, hence the test for a positive
// port.
bool bindServer(GuardedServer& server, const std::string& host, int wanted, int* port) {
    bool bound = false;
    if (wanted == 0) {
        *port = server.bind_to_any_port(host.c_str());
        bound = *port > 0;
    } else {
        *port = wanted;
        bound = server.bind_to_port(host.c_str(), wanted);
    }
    return bound && server.widenBacklog();
}

// httplib's stop has an effect only on a server that is running, so start waits here before it
// hands control back. The wait ends after 5000 sleeps of a millisecond or more, roughly five
// seconds.
void waitUntilRunning(httplib::Server& server) {
    for (int i = 0; i < 5000 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

bool GameServer::start(const ServerOptions& options, std::string* error) {
    if (impl_->used) {
        if (error) *error = "a server starts once; make a new one";
        return false;
    }
    Impl& s = *impl_;
    // Set before anything can fail, so an attempt that fails uses up the object too, and the
    // caller needs a new GameServer to try again.
    s.used = true;
    s.options = options;
    // Giving either setting passes both on, so a key and its chain block belong together; with
    // both empty the settings in force stay as they are.
    if (!options.cipherKey.empty() || !options.cipherChainBlock.empty()) {
        if (!EncryptUtil::setCipherSettings(options.cipherKey, options.cipherChainBlock)) {
            if (error) *error = "the cipher key and chain block must be 16 bytes each";
            return false;
        }
    }
    std::string dataDir = options.dataDir.empty() ? ORVANTA_SERVER_DATA_DIR : options.dataDir;
    if (!s.catalogue.load(dataDir, error) || !s.config.open(options.configPath, error)) return false;
    StorageOptions storage;
    storage.backend = options.backend;
    storage.sqlitePath = options.dbPath;
    storage.postgresConnection = options.postgresConnection;
    storage.connections = options.dbConnections;
    s.storage = openStorage(storage, error);
    if (!s.storage) return false;
    // The optional is tested, not its value, so an explicit seed of 0 counts as given.
    s.seed = options.seed ? *options.seed : std::random_device{}();
    // Routes go in before the listening threads exist, because workers read httplib's handler
    // table without a lock.
    s.routeAll();
    if (!bindServer(s.http, options.host, options.port, &s.port)) {
        if (error) *error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        // stop does nothing until started is set, so the storage is released here instead of
        // waiting for the object to be destroyed.
        s.storage.reset();
        return false;
    }
    // A negative port means no second listener, and promoPort then stays 0; port 0 asks for a free
    // one.
    if (options.promotionPort >= 0 &&
        !bindServer(s.promoHttp, options.host, options.promotionPort, &s.promoPort)) {
        if (error) *error = "cannot listen on " + options.host + ":" + std::to_string(options.promotionPort);
        s.storage.reset();
        return false;
    }
    s.thread = std::thread([&s] { s.http.listen_after_bind(); });
    waitUntilRunning(s.http);
    if (options.promotionPort >= 0) {
        s.promoThread = std::thread([&s] { s.promoHttp.listen_after_bind(); });
        waitUntilRunning(s.promoHttp);
    }
    s.started = true;
    return true;
}

void GameServer::stop() {
    if (!impl_ || !impl_->started) return;
    // Both listeners are told to stop before either is joined, so they wind down together. The
    // storage goes last, since a request still being finished may be using it. A second call
    // returns at the check above.
    impl_->http.stop();
    impl_->promoHttp.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    if (impl_->promoThread.joinable()) impl_->promoThread.join();
    impl_->storage.reset();
    impl_->started = false;
}

std::string GameServer::answer(const std::string& path, const std::string& body) {
    if (!impl_->started) return {};
    auto it = impl_->paths.find(path);
    return it == impl_->paths.end() ? std::string() : impl_->answer(*it->second, body);
}

bool GameServer::running() const {
    return impl_->started;
}
const std::string& GameServer::host() const {
    return impl_->options.host;
}
int GameServer::port() const {
    return impl_->port;
}
int GameServer::promotionPort() const {
    return impl_->promoPort;
}

std::string GameServer::gameServerBase() const {
    return "http://" + host() + ":" + std::to_string(port());
}

std::string GameServer::promotionServerBase() const {
    // Points at the promotion routes of the main port, so it is valid whether or not a second
    // listener runs.
    return gameServerBase() + "/promo";
}

}  // namespace server
