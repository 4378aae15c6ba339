#pragma once
// POST /services/v1/signin: a new anonymous player, answered as
// {"playerId": "<32 hex>", "token": "<64 hex>"}.
#include "app/server/HttpRoute.h"

class AppServicesStore;

class SignInService {
public:
    explicit SignInService(AppServicesStore& store) : store(store) {}
    HttpReply Handle(const HttpRequest& request);

private:
    AppServicesStore& store;
};
