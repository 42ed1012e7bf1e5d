// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "TreeItem.h"
#include "TreeModel.h"

namespace {

// TreeModel with a root holding the header, filled through the model's own
// row insertion so the tests see exactly what a view sees.
class HeaderTreeModel : public TreeModel
{
public:
    // rootItem belongs to TreeModel. Its single column supplies the horizontal header. Without a
    // root, the model reports no rows or columns and refuses every edit.
    explicit HeaderTreeModel(bool withRoot = true)
    {
        if (withRoot)
            rootItem = new TreeItem({QStringLiteral("工程")});
    }

    // Inserts at row rowCount(parent) because TreeItem only accepts appended rows. It sets the
    // value with EditRole, the only role setData accepts, and returns an invalid index when the
    // insert is refused.
    QModelIndex appendRow(const QVariant &value, const QModelIndex &parent = QModelIndex())
    {
        const int row = rowCount(parent);
        if (!insertRows(row, 1, parent))
            return QModelIndex();
        const QModelIndex idx = index(row, 0, parent);
        setData(idx, value, Qt::EditRole);
        return idx;
    }
};

// root -> a(a1, a2(a21)), b
TreeItem *makeSmallTree()
{
    // insertChildren(position, count, columns) adds two one-column children. a1, a2 and a21 keep
    // invalid data. The caller owns the returned root.
    auto *root = new TreeItem({QStringLiteral("header")});
    root->insertChildren(0, 2, 1);
    root->child(0)->setData(0, QStringLiteral("a"));
    root->child(1)->setData(0, QStringLiteral("b"));
    root->child(0)->insertChildren(0, 2, 1);
    root->child(0)->child(1)->insertChildren(0, 1, 1);
    return root;
}

} // namespace

class TestTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void itemInsertChildren_data();
    void itemInsertChildren();
    void itemRemoveChildren_data();
    void itemRemoveChildren();
    void itemColumnsChangeTheWholeSubtree();
    void itemAccessorsOutOfRange();

    void emptyTreeShowsOnlyTheHeader();
    void modelWithoutRootIsEmpty();
    void lineRowsShowTheirPointCount();
    void indexRefusesChildrenOfPointsAndOtherColumns();
    void refusedInsertionNotifiesNothing_data();
    void refusedInsertionNotifiesNothing();
    void setDataOnlyForEditRoleAndNotifies();
    void headerDataRoundTrip();
    void removeRowsNotifiesAndDeletes();
    void removingTheLastColumnDropsAllRows();
    void rowsAreNotEditable();
    void passesTheItemModelTester();
};

void TestTreeModel::itemInsertChildren_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("childCountAfter");

    // The node starts with two children: rows are only ever appended.
    QTest::newRow("append at child count") << 2 << 3 << true << 5;
    QTest::newRow("in front of existing children") << 0 << 1 << false << 2;
    QTest::newRow("between existing children") << 1 << 1 << false << 2;
    QTest::newRow("past the end") << 3 << 1 << false << 2;
    QTest::newRow("negative position") << -1 << 1 << false << 2;
    QTest::newRow("append nothing") << 2 << 0 << true << 2;
}

void TestTreeModel::itemInsertChildren()
{
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QFETCH(int, childCountAfter);

    // The node lives on the stack and owns its children, so they are deleted with it.
    TreeItem node({QStringLiteral("line")});
    QVERIFY(node.insertChildren(0, 2, 1));
    node.child(0)->setData(0, 1.0);
    node.child(1)->setData(0, 2.0);

    // New children get the column count passed to the call (3), not the node's own single column.
    QCOMPARE(node.insertChildren(position, count, 3), accepted);
    QCOMPARE(node.childCount(), childCountAfter);
    // Existing children keep their place and values.
    QCOMPARE(node.child(0)->data(0), QVariant(1.0));
    QCOMPARE(node.child(1)->data(0), QVariant(2.0));
    for (int row = 2; row < node.childCount(); ++row) {
        TreeItem *child = node.child(row);
        QCOMPARE(child->parent(), &node);
        QCOMPARE(child->childNumber(), row);
        QCOMPARE(child->columnCount(), 3);
        QVERIFY(!child->data(0).isValid());
        QCOMPARE(child->childCount(), 0);
    }
}

void TestTreeModel::itemRemoveChildren_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("remaining");

    // Removal needs position >= 0 and position + count <= 4. For example, 3 + 2 = 5 is refused,
    // while 4 + 0 = 4 is accepted as a no-op.
    const QStringList all{"p0", "p1", "p2", "p3"};
    QTest::newRow("middle two") << 1 << 2 << true << QStringList{"p0", "p3"};
    QTest::newRow("all") << 0 << 4 << true << QStringList{};
    QTest::newRow("none") << 2 << 0 << true << all;
    QTest::newRow("none at the end") << 4 << 0 << true << all;
    QTest::newRow("beyond the end") << 3 << 2 << false << all;
    QTest::newRow("negative position") << -1 << 1 << false << all;
}

void TestTreeModel::itemRemoveChildren()
{
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QFETCH(QStringList, remaining);

    TreeItem node({QStringLiteral("line")});
    node.insertChildren(0, 4, 1);
    for (int row = 0; row < 4; ++row)
        node.child(row)->setData(0, QStringLiteral("p%1").arg(row));

    QCOMPARE(node.removeChildren(position, count), accepted);

    QStringList labels;
    for (int row = 0; row < node.childCount(); ++row) {
        labels << node.child(row)->data(0).toString();
        // Remaining children report their new row, so childNumber follows their position after
        // removal.
        QCOMPARE(node.child(row)->childNumber(), row);
    }
    QCOMPARE(labels, remaining);
}

void TestTreeModel::itemColumnsChangeTheWholeSubtree()
{
    QScopedPointer<TreeItem> root(makeSmallTree());
    TreeItem *grandChild = root->child(0)->child(1)->child(0);

    // Position 1 equals the column count, so the two new columns go after column 0 in every node
    // of the subtree, including the grandchild.
    QVERIFY(root->insertColumns(1, 2));
    QCOMPARE(root->columnCount(), 3);
    QCOMPARE(root->child(1)->columnCount(), 3);
    QCOMPARE(grandChild->columnCount(), 3);
    // Inserted in front of nothing: the old first column stays first.
    QCOMPARE(root->child(0)->data(0).toString(), QStringLiteral("a"));

    // Inserting at 0 shifts "a" to column 1 and leaves column 0 empty.
    QVERIFY(root->insertColumns(0, 1));
    QCOMPARE(root->child(0)->data(1).toString(), QStringLiteral("a"));
    QVERIFY(!root->child(0)->data(0).isValid());

    // There are now 4 columns. Position 5 is past the end, while position 4 would still append.
    QVERIFY(!root->insertColumns(5, 1)); // past the column count
    QVERIFY(!root->insertColumns(-1, 1));
    QCOMPARE(grandChild->columnCount(), 4);

    // 3 + 2 = 5 runs past 4 columns. Refused column changes leave the whole subtree untouched.
    QVERIFY(!root->removeColumns(3, 2)); // would run past the end
    QVERIFY(!root->removeColumns(-1, 1));
    QCOMPARE(grandChild->columnCount(), 4);

    // Removing the empty column 0 brings "a" back to column 0. Removing columns 1 and 2 then
    // leaves one column everywhere, and the root keeps its header.
    QVERIFY(root->removeColumns(0, 1));
    QCOMPARE(root->child(0)->data(0).toString(), QStringLiteral("a"));
    QVERIFY(root->removeColumns(1, 2));
    QCOMPARE(root->columnCount(), 1);
    QCOMPARE(root->child(0)->child(0)->columnCount(), 1);
    QCOMPARE(grandChild->columnCount(), 1);
    QCOMPARE(root->data(0).toString(), QStringLiteral("header"));
}

void TestTreeModel::itemAccessorsOutOfRange()
{
    QScopedPointer<TreeItem> root(makeSmallTree());

    // The root has two children, so -1 and 2 give null. The parentless root reports row 0.
    QVERIFY(!root->child(-1));
    QVERIFY(!root->child(2));
    QCOMPARE(root->child(1)->childNumber(), 1);
    QCOMPARE(root->childNumber(), 0);
    QVERIFY(!root->parent());

    TreeItem *a = root->child(0);
    // "a" has one column, so column 1 or -1 reads as invalid and refuses writes. Column 0 accepts
    // any QVariant type.
    QVERIFY(!a->data(1).isValid());
    QVERIFY(!a->data(-1).isValid());
    QVERIFY(!a->setData(1, 5));
    QVERIFY(!a->setData(-1, 5));
    QCOMPARE(a->data(0).toString(), QStringLiteral("a"));
    QVERIFY(a->setData(0, 7.5));
    QCOMPARE(a->data(0), QVariant(7.5));
}

void TestTreeModel::emptyTreeShowsOnlyTheHeader()
{
    // The root's "工程" is shown only as the horizontal DisplayRole header. The vertical orientation
    // and other roles are invalid.
    HeaderTreeModel model;
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("工程"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.parent(QModelIndex()).isValid());
}

void TestTreeModel::modelWithoutRootIsEmpty()
{
    HeaderTreeModel model(false);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!model.setHeaderData(0, Qt::Horizontal, "x"));
    QVERIFY(!model.insertRows(0, 1));
    QVERIFY(!model.insertColumns(0, 1));
    QVERIFY(!model.removeRows(0, 1));
    QVERIFY(!model.removeColumns(0, 1));
}

void TestTreeModel::lineRowsShowTheirPointCount()
{
    HeaderTreeModel model;
    // Top-level rows are lines and their children are points. A line shows its value followed by
    // its point count, in DisplayRole and EditRole alike. For example, 3.0 with two points gives
    // "3 (2点)", and 12.5 with none gives "12.5 (0点)".
    const QModelIndex line3 = model.appendRow(3.0);
    for (double point : {105.0, 110.0})
        model.appendRow(QString::number(point, 'f', 1), line3);
    const QModelIndex emptyLine = model.appendRow(12.5);

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(line3, Qt::DisplayRole).toString(), QStringLiteral("3 (2点)"));
    QCOMPARE(model.data(line3, Qt::EditRole).toString(), QStringLiteral("3 (2点)"));
    QCOMPARE(model.data(emptyLine, Qt::DisplayRole).toString(), QStringLiteral("12.5 (0点)"));
    QVERIFY(!model.data(line3, Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());

    const QModelIndex point = model.index(1, 0, line3);
    // A point shows its stored string unchanged.
    QCOMPARE(model.data(point, Qt::DisplayRole).toString(), QStringLiteral("110.0"));
    QCOMPARE(model.parent(point), line3);
    QCOMPARE(model.rowCount(line3), 2);
    QCOMPARE(model.rowCount(point), 0);
}

void TestTreeModel::indexRefusesChildrenOfPointsAndOtherColumns()
{
    // The tree is two levels deep, so a point never has children. Rows and columns beyond the
    // current counts give invalid indexes.
    HeaderTreeModel model;
    const QModelIndex line = model.appendRow(1.0);
    const QModelIndex point = model.appendRow(QStringLiteral("1.0"), line);

    QVERIFY(!model.index(0, 0, point).isValid()); // points have no children
    QVERIFY(!model.index(1, 0, line).isValid());  // only one point
    QVERIFY(!model.index(-1, 0).isValid());
    QVERIFY(!model.index(0, 1).isValid()); // only one column so far

    // The new column reaches the points too, because column changes apply to the whole subtree.
    QVERIFY(model.insertColumns(1, 1));
    QCOMPARE(model.columnCount(point), 2);
    const QModelIndex lineColumn1 = model.index(0, 1);
    QVERIFY(lineColumn1.isValid());
    QVERIFY(!model.index(0, 0, lineColumn1).isValid());
    // The row count ignores the column of the parent index.
    QCOMPARE(model.rowCount(lineColumn1), 1);
}

void TestTreeModel::refusedInsertionNotifiesNothing_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("rows");
    // The line has one point at row 0. Only position 1 with at least one row is accepted. Unlike
    // TreeItem, the model refuses a count of zero.
    QTest::newRow("in front of the existing point") << 0 << 1;
    QTest::newRow("past the end") << 2 << 1;
    QTest::newRow("negative position") << -1 << 1;
    QTest::newRow("no rows") << 1 << 0;
}

void TestTreeModel::refusedInsertionNotifiesNothing()
{
    QFETCH(int, position);
    QFETCH(int, rows);

    HeaderTreeModel model;
    const QModelIndex line = model.appendRow(1.0);
    model.appendRow(QStringLiteral("1.0"), line);

    // The spies show that refused calls emit neither rowsAboutToBeInserted nor rowsInserted, so
    // the checks run before any notification.
    QSignalSpy aboutToInsert(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QVERIFY(!model.insertRows(position, rows, line));
    QCOMPARE(aboutToInsert.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(model.rowCount(line), 1);

    QVERIFY(model.insertRows(1, 2, line));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), line);
    // rowsInserted carries the parent, the first row (1) and the last row (2) for a two-row
    // insert.
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    QCOMPARE(model.rowCount(line), 3);
}

void TestTreeModel::setDataOnlyForEditRoleAndNotifies()
{
    HeaderTreeModel model;
    const QModelIndex line = model.appendRow(1.0);
    const QModelIndex point = model.appendRow(QStringLiteral("100.0"), line);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // DisplayRole and the invalid root index are refused without any dataChanged, and the header
    // stays as it was.
    QVERIFY(!model.setData(point, QStringLiteral("x"), Qt::DisplayRole));
    QVERIFY(!model.setData(QModelIndex(), QStringLiteral("x"), Qt::EditRole));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("工程"));

    QVERIFY(model.setData(point, QStringLiteral("120.3"), Qt::EditRole));
    QCOMPARE(changed.count(), 1);
    // A single cell change reports the same index as top-left and bottom-right.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), point);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), point);
    QCOMPARE(model.data(point, Qt::DisplayRole).toString(), QStringLiteral("120.3"));
}

void TestTreeModel::headerDataRoundTrip()
{
    // Qt::Orientation must be a registered metatype so QSignalSpy can store headerDataChanged's
    // arguments.
    qRegisterMetaType<Qt::Orientation>();
    HeaderTreeModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::headerDataChanged);

    // Only horizontal sections within the column count are accepted, and only with the default
    // EditRole.
    QVERIFY(!model.setHeaderData(0, Qt::Vertical, QStringLiteral("v")));
    QVERIFY(!model.setHeaderData(0, Qt::Horizontal, QStringLiteral("d"), Qt::DisplayRole));
    QVERIFY(!model.setHeaderData(1, Qt::Horizontal, QStringLiteral("out of range")));
    QCOMPARE(changed.count(), 0);

    QVERIFY(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Project")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Project"));
}

void TestTreeModel::removeRowsNotifiesAndDeletes()
{
    HeaderTreeModel model;
    for (double line : {1.0, 2.0, 3.0})
        model.appendRow(line);

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // With 3 lines, rows 2 to 3 run past the end, and a count of zero is refused.
    QVERIFY(!model.removeRows(2, 2));
    QVERIFY(!model.removeRows(0, 0));
    QCOMPARE(removed.count(), 0);

    QVERIFY(model.removeRows(0, 2));
    QCOMPARE(removed.count(), 1);
    // The removed range is reported as first 0, last 1. The surviving line is the third one, with
    // no points.
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("3 (0点)"));
}

void TestTreeModel::removingTheLastColumnDropsAllRows()
{
    HeaderTreeModel model;
    const QModelIndex line = model.appendRow(1.0);
    model.appendRow(QStringLiteral("1.0"), line);
    model.appendRow(2.0);

    QSignalSpy removedRows(&model, &QAbstractItemModel::rowsRemoved);
    // Removing 2 of 1 columns is refused and changes nothing.
    QVERIFY(!model.removeColumns(0, 2));
    QCOMPARE(model.columnCount(), 1);

    // Removing the last column empties the tree and reports one rowsRemoved.
    QVERIFY(model.removeColumns(0, 1));
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(removedRows.count(), 1);
}

void TestTreeModel::rowsAreNotEditable()
{
    HeaderTreeModel model;
    const QModelIndex line = model.appendRow(1.0);
    // The invalid index has no flags. Rows are selectable and enabled but not editable, even
    // though setData accepts EditRole.
    QCOMPARE(model.flags(QModelIndex()), Qt::ItemFlags(Qt::NoItemFlags));
    const Qt::ItemFlags flags = model.flags(line);
    QVERIFY(flags & Qt::ItemIsSelectable);
    QVERIFY(flags & Qt::ItemIsEnabled);
    QVERIFY(!(flags & Qt::ItemIsEditable));
}

void TestTreeModel::passesTheItemModelTester()
{
    HeaderTreeModel model;
    // The tester checks the model's consistency on every change signal and reports problems as
    // QtTest failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Line l gets 2·l points, so the three lines hold 0, 2 and 4 points.
    for (int l = 0; l < 3; ++l) {
        const QModelIndex line = model.appendRow(double(l + 1));
        for (int p = 0; p < l * 2; ++p)
            model.appendRow(QString::number(100.0 + p, 'f', 1), line);
    }
    // Edits the second point of the third line, then removes that line's first point and then
    // every line.
    QVERIFY(model.setData(model.index(1, 0, model.index(2, 0)), QStringLiteral("7.0")));
    QVERIFY(model.removeRows(0, 1, model.index(2, 0)));
    QVERIFY(model.removeRows(0, model.rowCount()));
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestTreeModel)
#include "tst_treemodel.moc"
