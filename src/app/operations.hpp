#pragma once
// The operation table: every public operation of the program, by name, as a function from a JSON
// array of positional arguments to a JSON result or an error text. Both front doors (the desktop
// bridge and the HTTP bridge) call it; adding an operation is adding one row.
//
//   d.op("GetSetting", {"key"}, [](App& a, std::string key) { return a.GetSetting(key); });
//
// The names in braces are the arguments' names in the page's signature, one per argument (an
// operation without arguments leaves them out); a name may carry the closed set of texts the
// argument takes ({"tipe", kTipeRetur}). Arguments are decoded by the lambda's parameter types (texts, numbers, booleans, records,
// lists); a missing argument or null takes the type's default, a value of another type is refused.
// The result may be a plain value, a Result<T> (the error becomes the answer's error text),
// Result<void> (null) or a std::pair (a two-element array). The same types give the operation's
// TypeScript signature, from which the page's typed operations module is generated.
//
// Most rows take the current store and call a store function with the arguments; the adaptors
// below write such a row in one line and keep the function's argument and result types (and so
// its signature):
//
//   d.op("ListSales", {"tanggal"}, fromStore(ListSales));   // without a store: the error in force
//
// Values the page works with that the program fixes (the rupiah a redeemed point pays, limits)
// are declared once here too and written into the same module: d.constant("QTY_MAKS", kQtyMaks).
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app/app.hpp"
#include "common/record.hpp"
#include "common/tstype.hpp"

namespace kel {

struct OpOutcome {
    int status = 200;  // 200 ok or operation error; 400 bad arguments; 404 unknown operation
    json body;         // {"result": ...} or {"error": "..."}
};

template <class T> struct is_result : std::false_type {};
template <class T> struct is_result<std::expected<T, Error>> : std::true_type {};

// An operation as the page sees it: the names and TypeScript types of its arguments, in order, and
// the type of its result (null for an operation without one).
struct OpSignature {
    std::vector<std::string> names;
    std::vector<std::string> args;
    std::string result;
};

// An argument's name in the page's signature, and the closed set of texts it takes, if any.
struct Param {
    const char* name;
    const TextSet* oneOf = nullptr;
    Param(const char* n) : name(n) {}                                    // NOLINT
    Param(const char* n, const TextSet& set) : name(n), oneOf(&set) {}
};

template <class T>
json resultJSON(const T& v) {
    if constexpr (is_pair<T>::value) {
        return json::array({resultJSON(v.first), resultJSON(v.second)});
    } else {
        return toJSON(v);
    }
}

class Dispatcher {
public:
    // Thrown by argument decoding; answered with status 400.
    struct BadArgs {
        std::string msg;
    };
    using Handler = std::function<Result<json>(App&, const json&)>;

    bool has(const std::string& name) const { return ops_.count(name) > 0; }
    std::vector<std::string> names() const;
    OpOutcome call(App& app, const std::string& name, const json& args) const;

    // Every operation's signature by name; the records they name become interfaces of `types`. An
    // operation whose names do not match its arguments one for one is an error.
    Result<std::map<std::string, OpSignature>> signatures(TsTypes& types) const;

    // `fn` is a lambda or a std::function taking the App and the decoded arguments, `params` their
    // names in the page's signature.
    template <class F>
    void op(const std::string& name, std::initializer_list<Param> params, F fn) {
        addTyped(name, std::vector<Param>(params), std::function(fn));
    }
    template <class F>
    void op(const std::string& name, F fn) {
        addTyped(name, {}, std::function(fn));
    }
    // An operation that runs with no other operation running (a restore): see App::izinOperasi.
    template <class F>
    void opSendiri(const std::string& name, std::initializer_list<Param> params, F fn) {
        addTyped(name, std::vector<Param>(params), std::function(fn));
        ops_[name].sendiri = true;
    }

    // A value the page shares with the program, written into the page's module as a constant.
    void constant(const std::string& name, double value) { constants_[name] = value; }
    const std::map<std::string, double>& constants() const { return constants_; }

private:
    using Describe = OpSignature (*)(TsTypes&);

    struct Entry {
        Handler call;
        Describe describe;
        bool sendiri = false;
        std::vector<Param> params;
    };

    template <class R>
    static std::string resultType(TsTypes& types) {
        if constexpr (std::is_void_v<R>) {
            return "null";
        } else if constexpr (is_result<R>::value) {
            return resultType<typename R::value_type>(types);
        } else {
            return types.type<R>();
        }
    }

    template <class R, class... A>
    static OpSignature signatureOf(TsTypes& types) {
        return {{}, {types.type<std::decay_t<A>>()...}, resultType<R>(types)};
    }

    template <class R, class... A>
    void addTyped(const std::string& name, std::vector<Param> params, std::function<R(App&, A...)> fn) {
        Handler call = [fn](App& app, const json& args) -> Result<json> {
            auto tuple = decodeArgs<std::decay_t<A>...>(args, std::index_sequence_for<A...>{});
            auto invoke = [&](auto&&... xs) { return fn(app, std::forward<decltype(xs)>(xs)...); };
            if constexpr (std::is_void_v<R>) {
                std::apply(invoke, std::move(tuple));
                return json(nullptr);
            } else if constexpr (is_result<R>::value) {
                R r = std::apply(invoke, std::move(tuple));
                if (!r) return fail(r.error());
                if constexpr (std::is_void_v<typename R::value_type>) {
                    return json(nullptr);
                } else {
                    return resultJSON(*r);
                }
            } else {
                return resultJSON(std::apply(invoke, std::move(tuple)));
            }
        };
        ops_[name] = Entry{std::move(call), &signatureOf<R, A...>, false, std::move(params)};
    }

    template <class... A, size_t... I>
    static std::tuple<A...> decodeArgs(const json& args, std::index_sequence<I...>) {
        return std::tuple<A...>{decodeArg<A>(args, I)...};
    }

    template <class T>
    static T decodeArg(const json& args, size_t i) {
        T v{};
        if (i >= args.size()) return v;
        try {
            decodeValue(args[i], v, "argumen " + std::to_string(i + 1));
        } catch (const std::exception& e) {
            throw BadArgs{e.what()};
        }
        return v;
    }

    std::map<std::string, Entry> ops_;
    std::map<std::string, double> constants_;
};

// The page's typed operations module (TypeScript): an interface per record that crosses the
// bridge and the signature of every operation of `d`; an error when two records share a name.
Result<std::string> typescriptModule(const Dispatcher& d);

// A row that takes the App's current store and answers the store function's result unchanged;
// without a store, the error in force (the start-up or reconnect error).
template <class R, class... A>
auto fromStore(R (*fn)(Store&, A...)) {
    static_assert(is_result<R>::value, "a store function answers a Result");
    return std::function<R(App&, std::decay_t<A>...)>([fn](App& a, std::decay_t<A>... args) -> R {
        KTRY_SET(auto s, a.db());
        return fn(*s, args...);
    });
}

// The table with every operation of the program.
const Dispatcher& operations();

// The rows of each area (one file each), all registered by operations().
void registerCoreOps(Dispatcher& d);
void registerMasterOps(Dispatcher& d);
void registerSalesOps(Dispatcher& d);
void registerPurchasingOps(Dispatcher& d);
void registerReportOps(Dispatcher& d);
void registerSyncOps(Dispatcher& d);
void registerBackupOps(Dispatcher& d);
void registerPrintOps(Dispatcher& d);

}  // namespace kel
