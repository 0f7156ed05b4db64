// The probe module's doubles of the entry's collaborators.
#pragma once

#include "entry/collaborators.h"

const Collaborators& ProbeCollaborators();
