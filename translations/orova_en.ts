<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DataModel_Index</name>
    <message>
        <source>工程</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>%1线 %2点</source>
        <translation>Line %1, station %2</translation>
    </message>
</context>
<context>
    <name>Data_Calc</name>
    <message>
        <source>标定文件-%1无法打开，将不会对数据进行标定 !</source>
        <translation>Calibration file %1 cannot be opened; the data will not be calibrated!</translation>
    </message>
</context>
<context>
    <name>Dialog_Contours</name>
    <message>
        <source>Dialog</source>
        <translation>Contour map</translation>
    </message>
</context>
<context>
    <name>Dialog_GridSetting</name>
    <message>
        <source>Dialog</source>
        <translation>Gridding settings</translation>
    </message>
    <message>
        <source>固定网格</source>
        <translation>Fixed grid</translation>
    </message>
    <message>
        <source>网格间距</source>
        <translation>Grid spacing</translation>
    </message>
    <message>
        <source>递归网格</source>
        <translation>Recursive grid</translation>
    </message>
    <message>
        <source>递归长度</source>
        <translation>Recursion base</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Dialog_InvParameters</name>
    <message>
        <source>Dialog</source>
        <translation>Inversion parameters</translation>
    </message>
    <message>
        <source>约束系数</source>
        <translation>Constraint factor</translation>
    </message>
    <message>
        <source>（0.2 - 5）</source>
        <translation>(0.2 – 5)</translation>
    </message>
    <message>
        <source>反演系数</source>
        <translation>Smoothing factor</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;（0.05 - 2.0）&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;(0.05 – 2.0)&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>基准阻值</source>
        <translation>Base resistivity</translation>
    </message>
    <message>
        <source>（地表电阻率）</source>
        <translation>(surface resistivity, Ω·m)</translation>
    </message>
    <message>
        <source>高程文件</source>
        <translation>Topography file</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>目标深度</source>
        <translation>Target depth</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;（需探测深度）&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;(depth to investigate, m)&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;（60 - 100）&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;(60 – 100 µs)&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>结束时间</source>
        <translation>End time</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;（视实际情况）&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;(as the data allow)&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>开始点号</source>
        <translation>First station</translation>
    </message>
    <message>
        <source>结束点号</source>
        <translation>Last station</translation>
    </message>
    <message>
        <source>反演方法</source>
        <translation>Inversion method</translation>
    </message>
    <message>
        <source>调平校正</source>
        <translation>Levelling correction</translation>
    </message>
    <message>
        <source>是否使用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>视电阻率法</source>
        <translation>Apparent resistivity</translation>
    </message>
    <message>
        <source>坑道掌子面瞬态弛豫反演法</source>
        <translation>Transient relaxation inversion, tunnel face</translation>
    </message>
    <message>
        <source>瞬态弛豫反演法</source>
        <translation>Transient relaxation inversion</translation>
    </message>
    <message>
        <source>akima回归处理</source>
        <translation>Akima regression</translation>
    </message>
    <message>
        <source>线性回归处理</source>
        <translation>Linear regression</translation>
    </message>
    <message>
        <source>样条回归处理</source>
        <translation>Spline regression</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>高程文件 (*.dat)</source>
        <translation>Topography files (*.dat)</translation>
    </message>
    <message>
        <source>重复高程点的里程：</source>
        <translation>Topography points with repeated mileage:</translation>
    </message>
</context>
<context>
    <name>Dialog_TimeWindow</name>
    <message>
        <source>Dialog</source>
        <translation>Time window settings</translation>
    </message>
    <message>
        <source>抽道方法</source>
        <translation>Time windows</translation>
    </message>
    <message>
        <source>对数等间距10道</source>
        <translation>Log-spaced, 10 per decade</translation>
    </message>
    <message>
        <source>对数等间距20道</source>
        <translation>Log-spaced, 20 per decade</translation>
    </message>
    <message>
        <source>X 最大值</source>
        <translation>X maximum</translation>
    </message>
    <message>
        <source>X 最小值</source>
        <translation>X minimum</translation>
    </message>
    <message>
        <source>Y 最大值</source>
        <translation>Y maximum</translation>
    </message>
    <message>
        <source>Y 最小值</source>
        <translation>Y minimum</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Form_1DGraph</name>
    <message>
        <source>Form</source>
        <translation>Station view</translation>
    </message>
    <message>
        <source>原始数据剖面图</source>
        <translation>Raw data profile</translation>
    </message>
    <message>
        <source>保存失败：无法写入测线 %1 的数据，修改仍保留在屏幕上。</source>
        <translation>Save failed: the data of line %1 could not be written. The edits are still on the screen.</translation>
    </message>
    <message>
        <source>保存失败：无法写入测点 %1 的数据，修改仍保留在屏幕上。</source>
        <translation>Save failed: the data of station %1 could not be written. The edits are still on the screen.</translation>
    </message>
</context>
<context>
    <name>Form_2DGraph</name>
    <message>
        <source>Form</source>
        <translation>Line view</translation>
    </message>
    <message>
        <source>原始数据剖面图</source>
        <translation>Raw data profile</translation>
    </message>
</context>
<context>
    <name>Form_Control</name>
    <message>
        <source>Form</source>
        <translation>Station controls</translation>
    </message>
    <message>
        <source>启用该点</source>
        <translation>Use this station</translation>
    </message>
    <message>
        <source>线移动</source>
        <translation>Move curve</translation>
    </message>
    <message>
        <source>修改点号</source>
        <translation>Rename station</translation>
    </message>
</context>
<context>
    <name>Form_Graph</name>
    <message>
        <source>Form</source>
        <translation>Views</translation>
    </message>
</context>
<context>
    <name>Form_ProjectIndex</name>
    <message>
        <source>Form</source>
        <translation>Project index</translation>
    </message>
    <message>
        <source>工程索引</source>
        <translation>Project index</translation>
    </message>
</context>
<context>
    <name>Graph_IsoLine</name>
    <message>
        <source>视电阻率剖面图</source>
        <translation>Apparent resistivity section</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>语言 / Language</source>
        <translation>Language / 语言</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>System language</translation>
    </message>
    <message>
        <source>更改在程序下次启动时生效</source>
        <translation>Changes take effect at the next start</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>OROVA Data Processing System</translation>
    </message>
    <message>
        <source>工程</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>View</translation>
    </message>
    <message>
        <source>打开工程</source>
        <translation>Open project</translation>
    </message>
    <message>
        <source>导出数据</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>关闭工程</source>
        <translation>Close project</translation>
    </message>
    <message>
        <source>反演设置</source>
        <translation>Inversion settings</translation>
    </message>
    <message>
        <source>抽道设置</source>
        <translation>Time window settings</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>显示放大</source>
        <translation>Zoom view</translation>
    </message>
    <message>
        <source>网格化设置</source>
        <translation>Gridding settings</translation>
    </message>
    <message>
        <source>显示等值线图</source>
        <translation>Show contour map</translation>
    </message>
    <message>
        <source>Tellurix OROVA-18 Data Process System</source>
        <translation>Tellurix OROVA-18 Data Process System</translation>
    </message>
    <message>
        <source>OROVA工程 (*.OROVA)</source>
        <translation>OROVA projects (*.OROVA)</translation>
    </message>
    <message>
        <source>无法打开工程文件：%1
无法写入备份文件：%2</source>
        <translation>Cannot open the project file: %1
Cannot write the backup copy: %2</translation>
    </message>
    <message>
        <source>无法打开工程文件：%1
该文件不是可读的OROVA工程数据库。</source>
        <translation>Cannot open the project file: %1
The file is not a readable OROVA project database.</translation>
    </message>
    <message>
        <source>OROVA系统</source>
        <translation>OROVA System</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在处理测点… (%1/%2)</source>
        <translation>Processing stations… (%1/%2)</translation>
    </message>
    <message>
        <source>OROVA数据处理系统</source>
        <translation>OROVA Data Processing System</translation>
    </message>
    <message>
        <source>一维反演(*.1d.dat);;二维反演(*.2d.dat);;原始剖面数据(*.raw.dat)</source>
        <translation>1D inversion (*.1d.dat);;2D inversion (*.2d.dat);;Raw profile data (*.raw.dat)</translation>
    </message>
    <message>
        <source>工程索引</source>
        <translation>Project index</translation>
    </message>
    <message>
        <source>语言已更改，程序下次启动时生效。</source>
        <translation>Language changed. It takes effect at the next start.</translation>
    </message>
    <message>
        <source>打开一个OROVA工程文件</source>
        <translation>Open an OROVA project file</translation>
    </message>
    <message>
        <source>关闭当前工程</source>
        <translation>Close the current project</translation>
    </message>
    <message>
        <source>设置反演参数：约束系数、基准阻值、目标深度、高程文件等</source>
        <translation>Inversion parameters: constraint factor, base resistivity, target depth, topography file and more</translation>
    </message>
    <message>
        <source>设置剖面的网格化方式：固定网格或递归网格</source>
        <translation>How sections are gridded: fixed or recursive grid</translation>
    </message>
    <message>
        <source>把当前测点的修改保存到工程文件</source>
        <translation>Save the edits of the current station into the project file</translation>
    </message>
    <message>
        <source>导出最后一条测线的反演结果和剖面数据</source>
        <translation>Export the inversion results and the profile data of the last line</translation>
    </message>
    <message>
        <source>测点视图只显示衰减曲线和反演曲线（再按一次恢复）</source>
        <translation>Show only the decay and inversion curves in the station view (again to restore)</translation>
    </message>
    <message>
        <source>显示最后一条测线的等值线图</source>
        <translation>Show the contour map of the last line</translation>
    </message>
</context>
<context>
    <name>ProjectFileCheck</name>
    <message>
        <source>文件不存在。</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>这不是一个文件。</source>
        <translation>This is not a file.</translation>
    </message>
    <message>
        <source>文件无法读取。</source>
        <translation>The file cannot be read.</translation>
    </message>
    <message>
        <source>文件是空的（0字节），可能是复制中断或存储卡已满。请从仪器重新复制该工程。</source>
        <translation>The file is empty (0 bytes): the copy may have been interrupted or the memory card was full. Copy the project from the instrument again.</translation>
    </message>
    <message>
        <source>该文件不是OROVA工程数据库。</source>
        <translation>The file is not an OROVA project database.</translation>
    </message>
    <message>
        <source>工程数据库已损坏或不完整（可能被截断）。请从仪器或备份重新复制该工程。</source>
        <translation>The project database is damaged or incomplete (perhaps truncated). Copy the project again from the instrument or from a backup.</translation>
    </message>
    <message>
        <source>该数据库不包含OROVA工程数据，可能属于其他程序。文件未被修改。</source>
        <translation>The database holds no OROVA project data; it may belong to another program. The file was not changed.</translation>
    </message>
    <message>
        <source>工程数据库结构不完整（缺少：%1）。文件未被修改。</source>
        <translation>The structure of the project database is incomplete (missing: %1). The file was not changed.</translation>
    </message>
    <message>
        <source>文件或其所在目录是只读的。处理结果和修改需要写入工程文件，请将工程复制到可写的位置后再打开。</source>
        <translation>The file or its folder is read-only. Processing results and edits are written into the project file: copy the project to a writable place and open it there.</translation>
    </message>
    <message>
        <source>文件正被其他程序使用（已锁定）。请关闭该程序后再打开。</source>
        <translation>The file is in use by another program (locked). Close that program and open the project again.</translation>
    </message>
    <message>
        <source>无法打开工程文件：%1
%2</source>
        <translation>Cannot open the project file: %1
%2</translation>
    </message>
</context>
<context>
    <name>RecentProjectsMenu</name>
    <message>
        <source>最近的工程</source>
        <translation>Recent projects</translation>
    </message>
    <message>
        <source>（无）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>%1（文件不存在）</source>
        <translation>%1 (file not found)</translation>
    </message>
    <message>
        <source>移除不存在的工程</source>
        <translation>Remove missing projects</translation>
    </message>
    <message>
        <source>清除列表</source>
        <translation>Clear list</translation>
    </message>
</context>
<context>
    <name>ResultExporter</name>
    <message>
        <source>导出数据</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>导出文件不能打开</source>
        <translation>The export file cannot be opened</translation>
    </message>
    <message>
        <source>保存数据成功</source>
        <translation>Data saved</translation>
    </message>
    <message>
        <source>二维反演数据保存成功</source>
        <translation>2D inversion data saved</translation>
    </message>
    <message>
        <source>剖面数据保存成功</source>
        <translation>Profile data saved</translation>
    </message>
    <message>
        <source>导出文件写入失败：%1</source>
        <translation>Writing the export file failed: %1</translation>
    </message>
</context>
<context>
    <name>TreeModel</name>
    <message>
        <source> (%1点)</source>
        <translation> (%1 stations)</translation>
    </message>
</context>
<context>
    <name>ValueReadout</name>
    <message>
        <source>里程 %1 m</source>
        <translation>Station %1 m</translation>
    </message>
    <message>
        <source>高程 %1 m</source>
        <translation>Elevation %1 m</translation>
    </message>
    <message>
        <source>深度 %1 m</source>
        <translation>Depth %1 m</translation>
    </message>
    <message>
        <source>时间 %1 µs</source>
        <translation>Time %1 µs</translation>
    </message>
    <message>
        <source>值 %1</source>
        <translation>Value %1</translation>
    </message>
    <message>
        <source>视电阻率</source>
        <translation>Apparent resistivity</translation>
    </message>
    <message>
        <source>电阻率</source>
        <translation>Resistivity</translation>
    </message>
</context>
</TS>
