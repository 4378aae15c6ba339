#pragma once
// Registers the app-service components (ads, remote configuration,
// breadcrumbs, analytics) so scene files can create them.
void RegisterServicesComponents();
