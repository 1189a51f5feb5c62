#pragma once

class QNetworkAccessManager;

// The process-wide QNetworkAccessManager (a LowDelayNetworkManager: requests with a body leave without
// waits): one connection pool, proxy set-up and TLS session cache for every HTTP exchange of the main thread
// (the shared HttpClient, the model downloads). Made on first use and owned
// by the application object. A manager may only be used on the thread it lives on, so this one is for the
// main thread only; code that needs connections of its own (HttpClient::ephemeral, a test or benchmark that
// compares against a bare manager) makes its own.
QNetworkAccessManager& sharedNetworkManager();
