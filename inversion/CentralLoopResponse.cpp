// SPDX-License-Identifier: GPL-3.0-or-later
#include "CentralLoopResponse.h"

struct CentralLoopResponse::Impl
{
    LoopSystem system;
    std::vector<Gate> gates;
};

CentralLoopResponse::CentralLoopResponse(const LoopSystem &system, std::vector<Gate> gates)
    : m_impl(std::make_shared<Impl>(Impl{system, std::move(gates)}))
{
}

CentralLoopResponse::~CentralLoopResponse() = default;
CentralLoopResponse::CentralLoopResponse(const CentralLoopResponse &) = default;
CentralLoopResponse &CentralLoopResponse::operator=(const CentralLoopResponse &) = default;

const LoopSystem &CentralLoopResponse::system() const { return m_impl->system; }
const std::vector<Gate> &CentralLoopResponse::gates() const { return m_impl->gates; }

std::vector<double> CentralLoopResponse::voltages(const LayeredEarth &earth) const
{
    Eigen::MatrixXd unused;
    (void)earth;
    (void)unused;
    return {}; // forward model lands in the next commit
}

std::vector<double> CentralLoopResponse::voltages(const LayeredEarth &earth, Eigen::MatrixXd &jacobianLnRho) const
{
    jacobianLnRho.resize(0, 0);
    (void)earth;
    return {};
}
