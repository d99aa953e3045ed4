/*
 * Makes a key pair and a certificate for it with OpenSSL, and writes both as PEM files into the
 * object's own temporary directory, from which HttpServer's listener loads them.
 */
#include "support/certificate.h"

#include <memory>
#include <stdexcept>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace QL::Testing {
namespace {

// Turns a null result into an exception, so the constructor can use each object it gets without
// checking it.
template <class T, class Free>
std::unique_ptr<T, Free> Own(T* object, Free free) {
    return {object ? object : throw std::runtime_error("Can not make a certificate."), free};
}

}  // namespace

Certificate::Certificate() {
    const auto key = Own(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    const auto certificate = Own(X509_new(), X509_free);
    X509* x509 = certificate.get();
    X509_set_version(x509, X509_VERSION_3);
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, key.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x509), "CN", MBSTRING_ASC,
                               AsBytes("QL tests").data(), -1, -1, 0);
    // An issuer equal to the subject makes the certificate self-signed. The signature comes last
    // because it covers every field set before it.
    X509_set_issuer_name(x509, X509_get_subject_name(x509));
    const auto hostNames =
        Own(X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "DNS:localhost"),
            X509_EXTENSION_free);
    X509_add_ext(x509, hostNames.get(), -1);
    X509_sign(x509, key.get(), EVP_sha256());

    // The temporary owner frees the BIO at the end of the statement, which closes the file.
    PEM_write_bio_X509(Own(BIO_new_file(File().c_str(), "w"), BIO_free).get(), x509);
    PEM_write_bio_PrivateKey(Own(BIO_new_file(KeyFile().c_str(), "w"), BIO_free).get(), key.get(),
                             nullptr, nullptr, 0, nullptr, nullptr);
}

}  // namespace QL::Testing
