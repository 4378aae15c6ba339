/*
 * Holds the one network in use; replacing it destroys the old one, so references from Current()
 * end there.
 */
#include "services/AdNetwork.h"

#include "services/HouseAdNetwork.h"

AdNetwork& AdNetwork::Current() {
    if (!current) current = std::make_unique<HouseAdNetwork>();
    return *current;
}

void AdNetwork::Use(std::unique_ptr<AdNetwork> network) { current = std::move(network); }
