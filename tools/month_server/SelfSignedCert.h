#pragma once
// A throwaway certificate and key for one host name, made on the spot: the month server's
// development certificate and the tests' own. Nothing made here is ever committed.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace lh::devcert {

/// Writes a self-signed certificate for `host` (as its common name and its only DNS name; an
/// IP address is added as one) to `certPath` and its P-256 key to `keyPath`, valid from an
/// hour ago for `days`. False if OpenSSL or a file refused.
inline bool make(const std::string& host, const std::string& certPath, const std::string& keyPath, int days = 30) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) return false;
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::random_device{}() & 0x7fffffff));
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * days);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);

    const bool isAddress = host.find_first_not_of("0123456789.") == std::string::npos;
    std::string san = (isAddress ? "IP:" : "DNS:") + host;
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    auto addExtension = [&](int nid, const char* value) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext) return false;
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
        return true;
    };
    if (!addExtension(NID_subject_alt_name, san.c_str())) return false;
    if (!addExtension(NID_basic_constraints, "critical,CA:TRUE")) return false;
    if (!X509_sign(cert.get(), key.get(), EVP_sha256())) return false;

    std::FILE* c = std::fopen(certPath.c_str(), "wb");
    if (!c) return false;
    const bool certOk = PEM_write_X509(c, cert.get()) == 1;
    std::fclose(c);
    std::FILE* k = std::fopen(keyPath.c_str(), "wb");
    if (!k) return false;
    const bool keyOk = PEM_write_PrivateKey(k, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(k);
    return certOk && keyOk;
}

}  // namespace lh::devcert
