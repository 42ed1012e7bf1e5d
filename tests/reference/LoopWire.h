// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// The transmitter wire as a line of horizontal electric dipoles, seen from a
// receiver on the surface: the vertical field of a closed loop is the sum
// over its wire of the fields of the current elements I ds (Biot-Savart in
// free space; over an earth the element's kernel below, Ward & Hohmann
// 1988, ch. 4)
//     H_z = sum_j c_j A(rho_j),   c_j = w_j (e_j x (x_rx - x_j))_z / (4 pi rho_j),
// where A(rho) = int_0^inf (1 + r_TE) l J1(l rho) dl is the element's kernel
// (1 / rho^2 in free space), e_j the current's direction and w_j the length a
// node stands for. A rectangle is its four sides, each cut into pieces no
// longer than the receiver's distance from it, each by Gauss-Legendre nodes
// (1e-10 of the free-space field); a circle with the receiver at its centre
// is one node (rho = a, c = a / 2). Current anticlockwise seen from above:
// H_z > 0 inside. Metres.
class LoopWire
{
public:
    struct Node
    {
        double rhoM;   // horizontal distance from the element to the receiver
        double weight; // c_j above, m
    };

    // Rectangle of sideXM x sideYM centred on the origin, receiver at (rxXM, rxYM);
    // nodesPerPiece Gauss-Legendre points on each piece of a side.
    static LoopWire rectangle(double sideXM, double sideYM, double rxXM, double rxYM, int nodesPerPiece = 12);
    // Circle of radius radiusM, receiver at its centre.
    static LoopWire circleCentre(double radiusM);

    // Finite sizes, and the receiver off the wire by at least 1 % of the shorter side.
    bool isValid() const { return m_valid; }
    const std::vector<Node> &nodes() const { return m_nodes; }
    // sum_j c_j / rho_j^2: the free-space field per ampere at the receiver (A/m).
    double primaryField() const;
    double largestDistance() const;

private:
    std::vector<Node> m_nodes;
    bool m_valid = false;
};
