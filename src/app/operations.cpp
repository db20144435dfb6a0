/*
 * Looks up an operation by name, checks its arguments and runs it, turning every outcome into a
 * status and a JSON body: 404 for an unknown name, 400 for arguments that are not an array or fail
 * to decode, 200 otherwise. The core rows forward the page's session, setting, logo and database
 * operations to the App's own methods.
 */
#include "app/operations.hpp"

namespace kel {

// Names come out sorted, in the key order of the std::map.
std::vector<std::string> Dispatcher::names() const {
    std::vector<std::string> out;
    for (const auto& [k, _] : ops_) out.push_back(k);
    return out;
}

OpOutcome Dispatcher::call(App& app, const std::string& name, const json& args) const {
    auto it = ops_.find(name);
    if (it == ops_.end()) return {404, json{{"error", "operasi tidak dikenal: " + name}}};
    // decodeArg reads arguments by position, so anything but an array is refused before any
    // handler runs.
    if (!args.is_array()) return {400, json{{"error", "argumen harus berupa daftar JSON"}}};
    try {
        auto r = it->second(app, args);
        // An operation's own failure still answers 200: only unknown names and undecodable
        // arguments change the status.
        if (!r) return {200, json{{"error", r.error().msg}}};
        return {200, json{{"result", std::move(*r)}}};
    } catch (const BadArgs& e) {
        return {400, json{{"error", e.msg}}};
    } catch (const std::exception& e) {
        // No exception crosses the bridge: it becomes the operation's error text.
        return {200, json{{"error", std::string("kesalahan internal: ") + e.what()}}};
    }
}

void registerCoreOps(Dispatcher& d) {
    d.op("GetSession", [](App& a) { return a.GetSession(); });
    d.op("GetVersi", [](App& a) { return a.GetVersi(); });
    d.op("GetSetting", [](App& a, std::string k) { return a.GetSetting(k); });
    d.op("SetSetting", [](App& a, std::string k, std::string v) { return a.SetSetting(k, v); });
    d.op("SetPPNRate", [](App& a, double r) { return a.SetPPNRate(r); });
    d.op("PilihLogo", [](App& a) { return a.PilihLogo(); });
    d.op("UnggahLogo", [](App& a, std::string name, std::string data) { return a.UnggahLogo(name, data); });
    d.op("HapusLogo", [](App& a) { return a.HapusLogo(); });
    d.op("ReconnectDatabase", [](App& a) { return a.ReconnectDatabase(); });
    d.op("GetConfig", [](App& a) { return a.GetConfig(); });
    d.op("GetDBInfo", [](App& a) { return a.GetDBInfo(); });
    d.op("TestDBConfig", [](App& a, std::string host, int port, std::string user, std::string pw, std::string dbn,
                            bool clear) { return a.TestDBConfig(host, port, user, pw, dbn, clear); });
    d.op("SaveDBConfig", [](App& a, std::string host, int port, std::string user, std::string pw, std::string dbn,
                            bool clear) { return a.SaveDBConfig(host, port, user, pw, dbn, clear); });
}

}  // namespace kel
