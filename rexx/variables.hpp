// Variables of the calling procedure, fetched and set by the names a call
// passes, in one chain of direct requests each way. The interpreter
// supplies the storage of every fetched value; it is wiped and released
// when the object goes, since values may hold key material.
#pragma once

#include "call.hpp"

#include <cstring>

namespace kapril {

template <std::size_t N> class Variables {
  public:
    Variables(const kapril_host *host, const RXSTRING *const (&names)[N])
        : host_(host) {
        std::memset(requests_, 0, sizeof requests_);
        for (std::size_t i = 0; i < N; ++i) {
            requests_[i].shvnext = i + 1 < N ? &requests_[i + 1] : nullptr;
            requests_[i].shvname = *names[i];
            requests_[i].shvnamelen = names[i]->strlength;
        }
    }

    ~Variables() {
        for (RXSTRING &v : fetched_)
            if (v.strptr != nullptr) {
                wipe(v.strptr, v.strlength);
                host_->release(v.strptr);
            }
    }

    Variables(const Variables &) = delete;
    Variables &operator=(const Variables &) = delete;

    // False when a name is bad or a variable has no value.
    bool fetch() {
        for (SHVBLOCK &r : requests_) {
            r.shvcode = RXSHV_FETCH;
            r.shvret = RXSHV_OK;
            r.shvvalue.strptr = nullptr;
            r.shvvalue.strlength = 0;
            r.shvvaluelen = 0;
        }
        const APIRET rc = host_->variable_pool(requests_);
        bool ok = rc == RXSHV_OK;
        for (std::size_t i = 0; i < N; ++i) {
            fetched_[i] = requests_[i].shvvalue;
            ok = ok && requests_[i].shvret == RXSHV_OK;
        }
        return ok;
    }

    const RXSTRING &value(std::size_t i) const { return fetched_[i]; }

    // Sets each variable to its value, in one chain.
    bool store(const RXSTRING (&values)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            requests_[i].shvcode = RXSHV_SET;
            requests_[i].shvret = RXSHV_OK;
            requests_[i].shvvalue = values[i];
            requests_[i].shvvaluelen = values[i].strlength;
        }
        const APIRET rc = host_->variable_pool(requests_);
        // A set reports RXSHV_NEWV for a variable that had no value, which a
        // fetched variable always has; anything else is a failure.
        bool ok = (rc & ~RXSHV_NEWV) == 0;
        for (const SHVBLOCK &r : requests_)
            ok = ok && (r.shvret & ~RXSHV_NEWV) == 0;
        return ok;
    }

  private:
    const kapril_host *host_;
    SHVBLOCK requests_[N];
    RXSTRING fetched_[N] = {};
};

} // namespace kapril
