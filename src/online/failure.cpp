/*
 * Maps the exception being handled to a status code and a message through one shared classifier;
 * one entry point returns the code, the other prints the message.
 */
#include "online/failure.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "online/http_client.h"
#include "platform/sys/registry.h"

namespace kolvatra {
namespace {

HRESULT Classify(std::string& message) {
  try {
    // Rethrows the current exception to find its type. With no exception in flight this would end
    // the process, hence the rule to call it from a catch block.
    throw;
  } catch (const platform::ERegistryException& e) {
    message = e.what();
    return KVT_E_REGISTRY;
  } catch (const EHttpError& e) {
    message = e.what();
    return KVT_E_NETWORK;
  } catch (const std::invalid_argument& e) {
    message = e.what();
    return KVT_E_NUMBER;
  } catch (const std::filesystem::filesystem_error& e) {
    message = e.what();
    return KVT_E_FILE;
  } catch (const std::bad_alloc&) {
    message = "out of memory";
    // The handlers run from specific to general: placed earlier, std::exception would swallow the
    // types above it.
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    message = e.what();
    return E_FAIL;
  } catch (...) {
    message = "unknown failure";
    return E_UNEXPECTED;
  }
}

}  // namespace

HRESULT CurrentFailure() {
  std::string message;
  return Classify(message);
}

void ReportCurrentFailure(const char* method) {
  std::string message;
  Classify(message);
  std::fprintf(stderr, "Kolvatra: %s failed: %s\n", method, message.c_str());
  std::fflush(stderr);
}

}  // namespace kolvatra
