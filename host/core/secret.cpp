/*
 * Starts libsodium first and throws if it cannot, then turns 32 random bytes into 64 hex digits.
 */
#include "secret.hpp"

#include <sodium.h>
#include <stdexcept>

namespace velmar {

std::string make_bridge_secret()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string(hex);
}

}
