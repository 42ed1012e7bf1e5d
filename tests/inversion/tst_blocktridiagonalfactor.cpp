// SPDX-License-Identifier: GPL-3.0-or-later
// The block LDL' factor of a block-tridiagonal matrix with diagonal
// couplings, against Eigen's dense Cholesky solve of the same matrix
// assembled in full (to the single precision in which the factor is kept).
#include "BlockTridiagonalFactor.h"

#include <Eigen/Dense>

#include <QtTest/QtTest>

#include <random>

namespace {

// A symmetric positive definite block of size n: B'B + shift I.
Eigen::MatrixXd randomBlock(int n, double shift, std::mt19937 &rng)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Eigen::MatrixXd B(n + 2, n);
    for (Eigen::Index i = 0; i < B.size(); ++i)
        B.data()[i] = u(rng);
    return B.transpose() * B + shift * Eigen::MatrixXd::Identity(n, n);
}

} // namespace

class TestBlockTridiagonalFactor : public QObject
{
    Q_OBJECT

private slots:
    void solvesLikeTheDenseMatrix_data();
    void solvesLikeTheDenseMatrix();
    void indefinitePivotIsRefused();
};

void TestBlockTridiagonalFactor::solvesLikeTheDenseMatrix_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("couplingScale");
    QTest::addColumn<int>("brokenAt"); // a coupling that is zero (two chains), -1 for none
    QTest::newRow("one block") << 1 << 4 << 0.0 << -1;
    QTest::newRow("chain of 6 blocks of 5") << 6 << 5 << 1.0 << -1;
    QTest::newRow("strong couplings") << 5 << 3 << 4.0 << -1;
    QTest::newRow("chain broken after block 2") << 6 << 4 << 1.0 << 2;
    QTest::newRow("scalar blocks") << 8 << 1 << 1.5 << -1;
}

void TestBlockTridiagonalFactor::solvesLikeTheDenseMatrix()
{
    QFETCH(int, blocks);
    QFETCH(int, n);
    QFETCH(double, couplingScale);
    QFETCH(int, brokenAt);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.2, 1.0);
    std::vector<Eigen::MatrixXd> D;
    std::vector<Eigen::VectorXd> C;
    Eigen::MatrixXd T = Eigen::MatrixXd::Zero(blocks * n, blocks * n);
    for (int s = 0; s < blocks; ++s) {
        // Diagonally dominant enough over its couplings to stay definite.
        D.push_back(randomBlock(n, 2.0 * couplingScale + 0.5, rng));
        T.block(s * n, s * n, n, n) = D.back();
    }
    for (int s = 0; s + 1 < blocks; ++s) {
        Eigen::VectorXd c(n);
        for (int k = 0; k < n; ++k)
            c[k] = s == brokenAt ? 0.0 : -couplingScale * u(rng);
        if (n > 1 && s != brokenAt)
            c[n - 1] = 0.0; // one layer without a tie
        C.push_back(c);
        T.block((s + 1) * n, s * n, n, n) = c.asDiagonal();
        T.block(s * n, (s + 1) * n, n, n) = c.asDiagonal();
    }
    // Only the lower triangle of a block is read.
    auto block = [&](int s, Eigen::MatrixXd &out) {
        out.triangularView<Eigen::Lower>() = D[std::size_t(s)];
    };
    auto coupling = [&](int s, Eigen::VectorXd &out) { out = C[std::size_t(s)]; };
    BlockTridiagonalFactor factor;
    QVERIFY(factor.factor(blocks, n, block, coupling));

    Eigen::VectorXd b(blocks * n);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (Eigen::Index i = 0; i < b.size(); ++i)
        b[i] = gauss(rng);
    const Eigen::VectorXd expected = T.llt().solve(b);
    Eigen::VectorXd x = b;
    factor.solve(x);
    // Single-precision storage of a factor whose blocks have condition
    // numbers of a few tens: a few 1e-7 at most.
    const double error = (x - expected).norm() / expected.norm();
    QVERIFY2(error <= 1e-5, qPrintable(QStringLiteral("relative error %1").arg(error)));
    QVERIFY((T * x - b).norm() <= 1e-5 * b.norm() * T.norm());
}

// Couplings too strong for the blocks make a later pivot indefinite: the
// factor says so and keeps nothing.
void TestBlockTridiagonalFactor::indefinitePivotIsRefused()
{
    const int n = 2;
    auto block = [](int, Eigen::MatrixXd &out) { out = Eigen::MatrixXd::Identity(2, 2); };
    auto coupling = [](int, Eigen::VectorXd &out) { out = Eigen::VectorXd::Constant(2, -1.5); };
    BlockTridiagonalFactor factor;
    QVERIFY(!factor.factor(3, n, block, coupling));
    QVERIFY(factor.isEmpty());
    // A non-finite coupling is refused too.
    auto bad = [](int, Eigen::VectorXd &out) { out = Eigen::VectorXd::Constant(2, std::nan("")); };
    QVERIFY(!factor.factor(3, n, block, bad));
    QVERIFY(factor.isEmpty());
}

QTEST_GUILESS_MAIN(TestBlockTridiagonalFactor)
#include "tst_blocktridiagonalfactor.moc"
