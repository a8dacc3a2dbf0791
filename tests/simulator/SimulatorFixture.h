// A simulator started in-process on a free loopback port, and a client for it.
#pragma once

#include "Simulator.h"
#include "Util.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <expat.h>

#include <memory>
#include <string>
#include <vector>

namespace jc::sim::testing {

// What the tests look at in a response, copied out so that it does not depend on the client's
// result object.
struct Answer {
    int status = 0;  // 0 when the request failed
    std::string body, contentType, location;
};

inline Config testConfig() {
    Config c;
    // Port 0 lets the system choose a free port, so test programs running side by side do not
    // collide. The real number comes from port() after the start.
    c.port = 0;
    c.quiet = true;
    return c;
}

// The text of every element of that name, entities of the five specials undone.
inline std::vector<std::string> tags(const std::string& xml, const std::string& name) {
    std::vector<std::string> out;
    // The opening tag is matched literally, so an element written with attributes is not found.
    std::string open = "<" + name + ">", close = "</" + name + ">";
    size_t pos = 0;
    while ((pos = xml.find(open, pos)) != std::string::npos) {
        size_t end = xml.find(close, pos);
        // An element that is never closed ends the search; the matches found so far are returned.
        if (end == std::string::npos)
            break;
        std::string v = xml.substr(pos + open.size(), end - pos - open.size());
        std::string d;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '&') {
                size_t semi = v.find(';', i);
                std::string ent = v.substr(i, semi - i + 1);
                d += ent == "&amp;" ? "&" : ent == "&lt;" ? "<" : ent == "&gt;" ? ">" : ent == "&quot;" ? "\"" : "'";
                // Jumping to the semicolon keeps decoded text from being decoded again: "&amp;lt;"
                // gives "&lt;" and not "<".
                i = semi;
            } else {
                d.push_back(v[i]);
            }
        }
        out.push_back(d);
        pos = end + close.size();
    }
    return out;
}

// Returns the first match. The "<absent>" text lets a test tell a missing element from an empty
// one, which gives "".
inline std::string tag(const std::string& xml, const std::string& name) {
    auto all = tags(xml, name);
    return all.empty() ? std::string("<absent>") : all.front();
}

inline bool wellFormed(const std::string& xml) {
    XML_Parser p = XML_ParserCreate(nullptr);
    // The final 1 says that this is the whole document, so empty or cut-off text is an error
    // instead of a wait for more.
    bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok;
}

// GoogleTest builds a new fixture object for each test, so each one begins with a fresh simulator
// and no state is carried over. A test that needs other settings calls start() again.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override { start(testConfig()); }

    void start(Config config) {
        // The old client goes first, so that its open connection is closed before the server
        // behind it is destroyed.
        client.reset();
        sim.reset();
        sim = std::make_unique<Simulator>(std::move(config));
        std::string error;
        ASSERT_TRUE(sim->start(error)) << error;
        // The port can be asked for only now, because with port 0 it is not known until the server
        // has started.
        client = std::make_unique<httplib::Client>("127.0.0.1", sim->port());
        client->set_read_timeout(10, 0);
    }

    static Answer answerOf(const httplib::Result& r) {
        Answer a;
        // A request that got no response leaves status 0, which no HTTP answer has.
        if (!r)
            return a;
        a.status = r->status;
        a.body = r->body;
        a.contentType = r->get_header_value("Content-Type");
        a.location = r->get_header_value("Location");
        return a;
    }

    Answer get(const std::string& target) { return answerOf(client->Get(target.c_str())); }
    Answer post(const std::string& target, const std::string& body, const std::string& type) {
        return answerOf(client->Post(target.c_str(), body, type.c_str()));
    }

    // The reference points into the running simulator, so it must not be kept across a call of
    // start().
    const Config& config() { return sim->state().config(); }
    void advance(double seconds) { sim->state().advance(seconds); }

    // The send request as the program builds it.
    std::string sendTarget(const std::string& identity, const std::string& phone, const std::string& shortname,
                           bool record, bool signedIn, const std::string& callerId = "") {
        // For the identity "dev" the digest covers iphone:dev:5551234567:karaoke: and the key.
        // Caller id and recording flag are not part of it. The values go into the query unescaped,
        // so they must already be fit for a URL.
        std::string v = md5Lower("iphone:" + identity + ":" + phone + ":" + shortname + ":" + config().skey);
        return "/send-prank2.php?phone=" + phone + "&shortname=" + shortname + "&cid=" + callerId +
               "&rec=" + (record ? "1" : "0") + "&tokenid=" + identity +
               (signedIn ? "&tokennum=" + identity : std::string()) + "&jcwsid=" + config().wsid +
               "&fromp=iphone&verifier=" + v;
    }
    Answer send(const std::string& identity, const std::string& phone = "5551234567",
                const std::string& shortname = "karaoke", bool record = true, bool signedIn = false) {
        return get(sendTarget(identity, phone, shortname, record, signedIn));
    }
    Answer status(const std::string& cid) { return get("/get-prank-status.php?cid=" + cid); }

    // Members are destroyed in reverse order, so the client declared last is gone before the
    // simulator.
    std::unique_ptr<Simulator> sim;
    std::unique_ptr<httplib::Client> client;
};

}  // namespace jc::sim::testing
