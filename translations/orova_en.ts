<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CoordinateActions</name>
    <message>
        <source>导入测点坐标...</source>
        <translation>Import station coordinates...</translation>
    </message>
    <message>
        <source>从 CSV 文件（测线,测点,东坐标,北坐标,高程）导入测点坐标，替换工程中已有的坐标</source>
        <translation>Import station coordinates from a CSV file (line, station, easting, northing, elevation), replacing those the project holds</translation>
    </message>
    <message>
        <source>导出测点坐标...</source>
        <translation>Export station coordinates...</translation>
    </message>
    <message>
        <source>把工程中的测点坐标写成同样格式的 CSV 文件</source>
        <translation>Write the project&apos;s station coordinates to a CSV file of the same format</translation>
    </message>
    <message>
        <source>导出 GIS 和三维模型...</source>
        <translation>Export GIS and 3D model...</translation>
    </message>
    <message>
        <source>把测点和已保存的反演模型写成 GeoPackage、各深度切片的 GeoTIFF 和 ParaView 的 VTU 文件</source>
        <translation>Write the stations and the stored inversion models as a GeoPackage, a GeoTIFF per depth slice and a VTU file for ParaView</translation>
    </message>
    <message>
        <source>导入测点坐标</source>
        <translation>Import station coordinates</translation>
    </message>
    <message>
        <source>坐标文件 (*.csv *.txt);;所有文件 (*)</source>
        <translation>Coordinate files (*.csv *.txt);;All files (*)</translation>
    </message>
    <message>
        <source>……另有 %1 个错误</source>
        <translation>... and %1 more errors</translation>
    </message>
    <message>
        <source>%1 有 %2 个错误，未导入任何坐标：</source>
        <translation>%1 has %2 errors; no coordinates were imported:</translation>
    </message>
    <message>
        <source>已导入 %1 个测点的坐标。</source>
        <translation>Coordinates of %1 stations imported.</translation>
    </message>
    <message>
        <source>导出测点坐标</source>
        <translation>Export station coordinates</translation>
    </message>
    <message>
        <source>坐标文件 (*.csv)</source>
        <translation>Coordinate files (*.csv)</translation>
    </message>
    <message>
        <source>无法导出测点坐标：%1</source>
        <translation>Cannot export the station coordinates: %1</translation>
    </message>
    <message>
        <source>已导出 %1 个测点的坐标。</source>
        <translation>Coordinates of %1 stations exported.</translation>
    </message>
    <message>
        <source>导出 GIS 和三维模型</source>
        <translation>Export GIS and 3D model</translation>
    </message>
    <message>
        <source>GeoPackage (*.gpkg)</source>
        <translation type="vanished">GeoPackage (*.gpkg)</translation>
    </message>
    <message>
        <source>无法导出：%1</source>
        <translation>Cannot export: %1</translation>
    </message>
    <message>
        <source>已写出（深度切片 10、30、60、100 米）：</source>
        <translation type="vanished">Written (depth slices 10, 30, 60 and 100 m):</translation>
    </message>
    <message>
        <source>无法读取测点坐标：%1</source>
        <translation>Cannot read the station coordinates: %1</translation>
    </message>
    <message>
        <source>工程中没有测点坐标，无法放到地图上。请先用“导入测点坐标...”导入（CSV：测线,测点,东坐标,北坐标,高程）。</source>
        <translation>The project has no station coordinates, so nothing can be placed on a map. Import them first with &quot;Import station coordinates...&quot; (CSV: line,station,easting,northing,elevation).</translation>
    </message>
    <message>
        <source>已写出到 %1：</source>
        <translation>Written to %1:</translation>
    </message>
</context>
<context>
    <name>CoordinateSystem</name>
    <message>
        <source>EPSG:%1 不是已知的坐标系</source>
        <translation>EPSG:%1 is not a known coordinate system</translation>
    </message>
    <message>
        <source>EPSG:%1（%2）不是投影坐标系（东坐标和北坐标以米计）</source>
        <translation>EPSG:%1 (%2) is not a projected coordinate system (easting and northing in m)</translation>
    </message>
    <message>
        <source>EPSG:%1（%2）的单位不是米</source>
        <translation>EPSG:%1 (%2) does not measure in metres</translation>
    </message>
</context>
<context>
    <name>CoordinateTerrain</name>
    <message>
        <source>测点 %1 有两个不同的高程（%2 和 %3 米）</source>
        <translation>station %1 has two different elevations (%2 and %3 m)</translation>
    </message>
    <message>
        <source>只有 %1 个测点有坐标高程，至少需要两个：不做地形校正</source>
        <translation>only %1 stations have an elevation with their coordinates, at least two are needed: no terrain correction</translation>
    </message>
    <message>
        <source>工程中没有这条测线</source>
        <translation>the project has no such line</translation>
    </message>
</context>
<context>
    <name>DataModel_Index</name>
    <message>
        <source>工程</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>%1线 %2点</source>
        <translation type="vanished">Line %1, station %2</translation>
    </message>
    <message>
        <source>地形校正</source>
        <translation type="vanished">Terrain correction</translation>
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
        <translation type="vanished">Contour map</translation>
    </message>
    <message>
        <source>等值线图</source>
        <translation>Contour map</translation>
    </message>
</context>
<context>
    <name>Dialog_FigureExport</name>
    <message>
        <source>保存图像</source>
        <translation>Save figure</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>PNG 图像</source>
        <translation>PNG image</translation>
    </message>
    <message>
        <source>SVG 矢量图</source>
        <translation>SVG vector graphics</translation>
    </message>
    <message>
        <source>PDF 文档</source>
        <translation>PDF document</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> mm</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source> dpi</source>
        <translation> dpi</translation>
    </message>
    <message>
        <source>%1 × %2 像素</source>
        <translation>%1 × %2 pixels</translation>
    </message>
</context>
<context>
    <name>Dialog_GisExport</name>
    <message>
        <source>导出 GIS 和三维模型</source>
        <translation>Export GIS and 3D model</translation>
    </message>
    <message>
        <source>输出文件</source>
        <translation>Output files</translation>
    </message>
    <message>
        <source>文件名前缀：写出 前缀.gpkg、每个切片一个 前缀.depth_10m.tif（或 elevation_…）和 前缀.vtu</source>
        <translation>File name prefix: writes prefix.gpkg, one prefix.depth_10m.tif (or elevation_…) per slice and prefix.vtu</translation>
    </message>
    <message>
        <source>浏览...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>切片</source>
        <translation>Slices</translation>
    </message>
    <message>
        <source>地表以下深度</source>
        <translation>Depth below surface</translation>
    </message>
    <message>
        <source>高程</source>
        <translation>Elevation</translation>
    </message>
    <message>
        <source>切片位置（米）</source>
        <translation>Slice positions (m)</translation>
    </message>
    <message>
        <source>用逗号分隔。深度从每个测点的地表向下计；高程需要导入的测点高程。</source>
        <translation>Separated by commas. Depths count down from each station&apos;s surface; elevations need the imported station elevations.</translation>
    </message>
    <message>
        <source>工程中的测点坐标没有高程</source>
        <translation>The project&apos;s station coordinates have no elevations</translation>
    </message>
    <message>
        <source>请给出输出文件名。</source>
        <translation>Please give the output file name.</translation>
    </message>
    <message>
        <source>输出文件夹不存在：%1</source>
        <translation>The output folder does not exist: %1</translation>
    </message>
    <message>
        <source>切片位置：%1</source>
        <translation>Slice positions: %1</translation>
    </message>
    <message>
        <source>GeoPackage (*.gpkg)</source>
        <translation>GeoPackage (*.gpkg)</translation>
    </message>
</context>
<context>
    <name>Dialog_GridSetting</name>
    <message>
        <source>Dialog</source>
        <translation type="vanished">Gridding settings</translation>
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
    <message>
        <source>网格化设置</source>
        <translation>Gridding settings</translation>
    </message>
    <message>
        <source>%1：“%2”不可用，请输入 %3 到 %4 之间的数值。</source>
        <translation>%1: “%2” cannot be used; enter a number from %3 to %4.</translation>
    </message>
    <message>
        <source>网格设置</source>
        <translation>Gridding settings</translation>
    </message>
</context>
<context>
    <name>Dialog_InvParameters</name>
    <message>
        <source>Dialog</source>
        <translation type="vanished">Inversion parameters</translation>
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
    <message>
        <source>-1.0</source>
        <translation type="vanished">-1.0</translation>
    </message>
    <message>
        <source>约束系数必须大于 0。</source>
        <translation>The constraint factor must be greater than 0.</translation>
    </message>
    <message>
        <source>反演系数不能小于 0。</source>
        <translation>The smoothing factor must not be less than 0.</translation>
    </message>
    <message>
        <source>基准阻值必须大于 0。</source>
        <translation>The base resistivity must be greater than 0.</translation>
    </message>
    <message>
        <source>目标深度不能小于 0。</source>
        <translation>The target depth must not be less than 0.</translation>
    </message>
    <message>
        <source>开始时间不能小于 0。</source>
        <translation>The start time must not be less than 0.</translation>
    </message>
    <message>
        <source>结束时间不能小于 0。</source>
        <translation>The end time must not be less than 0.</translation>
    </message>
    <message>
        <source>结束时间不能早于开始时间。</source>
        <translation>The end time must not be earlier than the start time.</translation>
    </message>
    <message>
        <source>反演参数设置</source>
        <translation>Inversion parameters</translation>
    </message>
    <message>
        <source>反演参数</source>
        <translation>Inversion parameters</translation>
    </message>
    <message>
        <source>无法读取高程文件：%1</source>
        <translation>Cannot read the topography file: %1</translation>
    </message>
    <message>
        <source>高程文件中少于两个高程点：%1</source>
        <translation>The topography file holds fewer than two points: %1</translation>
    </message>
    <message>
        <source>地形来源</source>
        <translation>Terrain from</translation>
    </message>
    <message>
        <source>测点坐标高程</source>
        <translation>Station coordinate elevations</translation>
    </message>
</context>
<context>
    <name>Dialog_PhysicalInversion</name>
    <message>
        <source>物理反演设置</source>
        <translation>Physical inversion settings</translation>
    </message>
    <message>
        <source>线圈与接收机</source>
        <translation>Loops and receiver</translation>
    </message>
    <message>
        <source>发射线圈长度 (m)</source>
        <translation>Transmitter loop length (m)</translation>
    </message>
    <message>
        <source>发射线圈宽度 (m)</source>
        <translation>Transmitter loop width (m)</translation>
    </message>
    <message>
        <source>发射线圈匝数</source>
        <translation>Transmitter loop turns</translation>
    </message>
    <message>
        <source>接收线圈有效面积 (m²)</source>
        <translation>Receiver coil effective area (m²)</translation>
    </message>
    <message>
        <source>接收增益</source>
        <translation>Receiver gain</translation>
    </message>
    <message>
        <source>层状模型</source>
        <translation>Layered model</translation>
    </message>
    <message>
        <source>层数</source>
        <translation>Number of layers</translation>
    </message>
    <message>
        <source>最大深度 (m，0 为自动)</source>
        <translation>Maximum depth (m, 0 = automatic)</translation>
    </message>
    <message>
        <source>噪声下限 (%)</source>
        <translation>Noise floor (%)</translation>
    </message>
    <message>
        <source>反演方式与时间范围</source>
        <translation>Inversion mode and time range</translation>
    </message>
    <message>
        <source>横向约束反演</source>
        <translation>Laterally constrained inversion</translation>
    </message>
    <message>
        <source>单点反演</source>
        <translation>Station by station</translation>
    </message>
    <message>
        <source>横向约束强度</source>
        <translation>Lateral constraint strength</translation>
    </message>
    <message>
        <source>起始时间 (μs，0 为不限)</source>
        <translation>Start time (µs, 0 = no limit)</translation>
    </message>
    <message>
        <source>结束时间 (μs，0 为不限)</source>
        <translation>End time (µs, 0 = no limit)</translation>
    </message>
    <message>
        <source>工程文件中缺少线圈参数（%1），请在上面输入，否则无法进行物理反演。</source>
        <translation>The project file lacks the loop parameters (%1). Enter them above; without them the physical inversion cannot run.</translation>
    </message>
    <message>
        <source>%1：请输入一个非负的数值。</source>
        <translation>%1: enter a number that is not negative.</translation>
    </message>
    <message>
        <source>%1：必须大于 0。</source>
        <translation>%1: must be greater than 0.</translation>
    </message>
    <message>
        <source>%1：至少 10 m，或 0 由最晚的时间门自动确定。</source>
        <translation>%1: at least 10 m, or 0 to derive it from the latest time gate.</translation>
    </message>
    <message>
        <source>%1：应在 0 与 100 之间（例如 3）。</source>
        <translation>%1: must lie between 0 and 100 (e.g. 3).</translation>
    </message>
    <message>
        <source>%1：必须晚于起始时间。</source>
        <translation>%1: must be later than the start time.</translation>
    </message>
    <message>
        <source>关断波形与接收</source>
        <translation>Turn-off and receiver</translation>
    </message>
    <message>
        <source>关断波形</source>
        <translation>Turn-off</translation>
    </message>
    <message>
        <source>取自记录的关断波形</source>
        <translation>From the recorded turn-off</translation>
    </message>
    <message>
        <source>线性斜坡</source>
        <translation>Linear ramp</translation>
    </message>
    <message>
        <source>阶跃</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>斜坡长度 (μs，记录不可用时也用它)</source>
        <translation>Ramp length (µs, also used when no recording is usable)</translation>
    </message>
    <message>
        <source>基频 (Hz，0 为单次关断)</source>
        <translation>Base frequency (Hz, 0 = one turn-off)</translation>
    </message>
    <message>
        <source>接收机低通截止频率 (Hz，0 为无)</source>
        <translation>Receiver low-pass cut-off (Hz, 0 = none)</translation>
    </message>
    <message>
        <source>%1：线性斜坡的长度必须大于 0。</source>
        <translation>%1: a linear ramp must be longer than 0.</translation>
    </message>
    <message>
        <source>%1：不能超过 10000 μs。</source>
        <translation>%1: at most 10000 µs.</translation>
    </message>
    <message>
        <source>%1：不能超过 10000 Hz。</source>
        <translation>%1: at most 10000 Hz.</translation>
    </message>
    <message>
        <source>稳健拟合（测线反演）：减小离群通道的权重</source>
        <translation>Robust fit (line runs): down-weight outlying channels</translation>
    </message>
    <message>
        <source>稳健拟合（拖动通道后的单点重反演）</source>
        <translation>Robust fit (re-inversion of a station after a drag)</translation>
    </message>
    <message>
        <source>%1：斜坡必须短于基频的四分之一周期（%2 μs）。</source>
        <translation>%1: the ramp must be shorter than a quarter period of the base frequency (%2 µs).</translation>
    </message>
</context>
<context>
    <name>Dialog_TimeWindow</name>
    <message>
        <source>Dialog</source>
        <translation type="vanished">Time window settings</translation>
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
    <message>
        <source>OROVA-18</source>
        <translation type="vanished">OROVA-18</translation>
    </message>
    <message>
        <source>100000</source>
        <translation type="vanished">100000</translation>
    </message>
    <message>
        <source>50</source>
        <translation type="vanished">50</translation>
    </message>
    <message>
        <source>0.01</source>
        <translation type="vanished">0.01</translation>
    </message>
    <message>
        <source>1e-7</source>
        <translation type="vanished">1e-7</translation>
    </message>
    <message>
        <source>抽道设置</source>
        <translation>Time window settings</translation>
    </message>
    <message>
        <source>X 最小值必须大于 0（时间轴为对数坐标）。</source>
        <translation>X minimum must be greater than 0 (the time axis is logarithmic).</translation>
    </message>
    <message>
        <source>X 最小值必须小于 X 最大值。</source>
        <translation>X minimum must be less than X maximum.</translation>
    </message>
    <message>
        <source>Y 最小值必须大于 0（幅值轴为对数坐标）。</source>
        <translation>Y minimum must be greater than 0 (the amplitude axis is logarithmic).</translation>
    </message>
    <message>
        <source>Y 最小值必须小于 Y 最大值。</source>
        <translation>Y minimum must be less than Y maximum.</translation>
    </message>
    <message>
        <source>时窗设置</source>
        <translation>Time window settings</translation>
    </message>
</context>
<context>
    <name>FigureExport</name>
    <message>
        <source>图像尺寸或分辨率无效。</source>
        <translation>The figure size or resolution is not valid.</translation>
    </message>
    <message>
        <source>没有可保存的图像。</source>
        <translation>There is no figure to save.</translation>
    </message>
    <message>
        <source>保存图像…</source>
        <translation>Save figure…</translation>
    </message>
    <message>
        <source>将%1保存为 PNG、SVG 或 PDF 文件</source>
        <translation>%1: save as a PNG, SVG or PDF file</translation>
    </message>
    <message>
        <source>保存图像 - %1</source>
        <translation>Save figure - %1</translation>
    </message>
    <message>
        <source>PNG 图像 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>SVG 矢量图 (*.svg)</source>
        <translation>SVG vector graphics (*.svg)</translation>
    </message>
    <message>
        <source>PDF 文档 (*.pdf)</source>
        <translation>PDF documents (*.pdf)</translation>
    </message>
    <message>
        <source>保存图像</source>
        <translation>Save figure</translation>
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
        <translation type="vanished">Save failed: the data of line %1 could not be written. The edits are still on the screen.</translation>
    </message>
    <message>
        <source>保存失败：无法写入测点 %1 的数据，修改仍保留在屏幕上。</source>
        <translation type="vanished">Save failed: the data of station %1 could not be written. The edits are still on the screen.</translation>
    </message>
    <message>
        <source>衰减曲线</source>
        <translation>Decay curve</translation>
    </message>
    <message>
        <source>反演曲线</source>
        <translation>Inversion curve</translation>
    </message>
    <message>
        <source>视电阻率剖面图</source>
        <translation>Apparent resistivity section</translation>
    </message>
    <message>
        <source>线移动 通道 %1 起（%2 µs）</source>
        <translation>Move curve from channel %1 (%2 µs)</translation>
    </message>
    <message>
        <source>拖动通道 %1（%2 µs）</source>
        <translation>Drag channel %1 (%2 µs)</translation>
    </message>
    <message>
        <source>屏蔽/恢复通道（M）</source>
        <translation>Mask/unmask channel (M)</translation>
    </message>
    <message>
        <source>最近的通道不参加物理反演（空心显示），再按一次恢复</source>
        <translation>The nearest channel is left out of the physical inversion (drawn hollow); again to restore it</translation>
    </message>
    <message>
        <source>屏蔽通道 %1（%2 µs）</source>
        <translation>Mask channel %1 (%2 µs)</translation>
    </message>
    <message>
        <source>时间 (µs)</source>
        <translation>Time (µs)</translation>
    </message>
    <message>
        <source>通道值 v = G·V/11 (V)</source>
        <translation>Channel value v = G·V/11 (V)</translation>
    </message>
    <message>
        <source>恢复通道 %1（%2 µs）</source>
        <translation>Unmask channel %1 (%2 µs)</translation>
    </message>
    <message>
        <source>归一化残差</source>
        <translation>Normalised residuals</translation>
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
    <message>
        <source>变换剖面</source>
        <translation>Transform section</translation>
    </message>
    <message>
        <source>显示视电阻率（变换）剖面</source>
        <translation>Show the apparent resistivity (transform) section</translation>
    </message>
    <message>
        <source>模型剖面</source>
        <translation>Model section</translation>
    </message>
    <message>
        <source>显示物理反演的层状模型剖面</source>
        <translation>Show the layered model section of the physical inversion</translation>
    </message>
    <message>
        <source>视电阻率剖面图</source>
        <translation>Apparent resistivity section</translation>
    </message>
    <message>
        <source>物理反演模型剖面</source>
        <translation>Physical inversion model section</translation>
    </message>
    <message>
        <source>拟合差剖面</source>
        <translation>Misfit profile</translation>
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
    <name>Form_Recordings</name>
    <message>
        <source>记录</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>未选择测点</source>
        <translation>No station selected</translation>
    </message>
    <message>
        <source>使用</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>检查</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>电流 (A)</source>
        <translation>Current (A)</translation>
    </message>
    <message>
        <source>关断时间 (μs)</source>
        <translation>Turn-off time (µs)</translation>
    </message>
    <message>
        <source>数据个数</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>重新处理测点</source>
        <translation>Reprocess station</translation>
    </message>
    <message>
        <source>用勾选的记录和当前标定文件重新叠加、抽道，替换本测点的全部通道值（含原始列）</source>
        <translation>Stack the ticked recordings again with the current calibration file, extract the time windows and replace all channel values of this station (the raw columns too)</translation>
    </message>
    <message>
        <source>时间 (μs)</source>
        <translation>Time (µs)</translation>
    </message>
    <message>
        <source>启用测点 %1 的记录 %2</source>
        <translation>Switch on recording %2 of station %1</translation>
    </message>
    <message>
        <source>停用测点 %1 的记录 %2</source>
        <translation>Switch off recording %2 of station %1</translation>
    </message>
    <message>
        <source>已保存的编辑值 %1 个</source>
        <translation>%1 saved edits</translation>
    </message>
    <message>
        <source>未保存的拖动 %1 个</source>
        <translation>%1 unsaved drags</translation>
    </message>
    <message>
        <source>测点 %1 的通道值已编辑：%2。
重新处理将用勾选的 %3 条记录（共 %4 条）和当前标定文件重新计算三种时窗的全部通道值，原始列（RAW）也一并替换，这些编辑将被替换（可撤销）。
是否继续？</source>
        <translation>The channel values of station %1 have been edited: %2.
Reprocessing recomputes all channel values of the three time-window tables from the %3 ticked recordings (of %4) and the current calibration file, replaces the raw (RAW) columns too and so replaces these edits (this can be undone).
Continue?</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>测点 %1 没有勾选的记录：至少需要使用一条记录。</source>
        <translation>Station %1 has no ticked recording: at least one recording must be used.</translation>
    </message>
    <message>
        <source>重新处理测点 %1</source>
        <translation>Reprocess station %1</translation>
    </message>
    <message>
        <source>测点 %1 未能重新处理：勾选的记录没有可叠加的数据，通道值保持不变。</source>
        <translation type="vanished">Station %1 could not be reprocessed: the ticked recordings hold no data to stack. The channel values are unchanged.</translation>
    </message>
    <message>
        <source>测点 %1：没有记录</source>
        <translation>Station %1: no recordings</translation>
    </message>
    <message>
        <source>测点 %1：%2 条记录，使用 %3 条；关断时间 %4 μs；时窗 %5</source>
        <translation>Station %1: %2 recordings, %3 used; turn-off time %4 µs; time windows %5</translation>
    </message>
    <message>
        <source>；离群记录 %1 条</source>
        <translation>; %1 outlying recordings</translation>
    </message>
    <message>
        <source>；已标定</source>
        <translation>; calibrated</translation>
    </message>
    <message>
        <source>%1 条记录的使用状态已更改，点击“重新处理测点”后写入工程。</source>
        <translation>The use of %1 recordings was changed; click “Reprocess station” to write it into the project.</translation>
    </message>
    <message>
        <source>待处理</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>使用状态已更改，尚未写入工程：点击“重新处理测点”后生效</source>
        <translation>Use changed, not yet written into the project: takes effect with “Reprocess station”</translation>
    </message>
    <message>
        <source>未检测到</source>
        <translation>Not detected</translation>
    </message>
    <message>
        <source>时窗不足（每个时窗至少需要 %1 条记录），无法判断</source>
        <translation>Too few recordings to judge (each time window needs at least %1)</translation>
    </message>
    <message>
        <source>%1 个时窗中有 %2 个（%3%）偏离各记录中值超过 %4 倍中位绝对偏差（对数幅值），最大偏离 %5 倍</source>
        <translation>%2 of %1 time windows (%3%) lie more than %4 median absolute deviations from the median of the recordings (log amplitude); the largest deviation is %5</translation>
    </message>
    <message>
        <source>离群</source>
        <translation>Outlier</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>—</source>
        <translation>—</translation>
    </message>
    <message>
        <source>离群记录：%1</source>
        <translation>Outlying recordings: %1</translation>
    </message>
    <message>
        <source>叠加</source>
        <translation>Stack</translation>
    </message>
    <message>
        <source>使用的记录</source>
        <translation>Used recordings</translation>
    </message>
    <message>
        <source>未使用的记录</source>
        <translation>Unused recordings</translation>
    </message>
</context>
<context>
    <name>GdalLibrary</name>
    <message>
        <source>无法加载 GDAL 模块 %1：%2</source>
        <translation>cannot load the GDAL module %1: %2</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>模块与本程序的版本不符</source>
        <translation>the module is from another version of this program</translation>
    </message>
    <message>
        <source>没有入口 %1</source>
        <translation>no entry point %1</translation>
    </message>
</context>
<context>
    <name>GeoPackageExport</name>
    <message>
        <source>GDAL 没有 GeoPackage 驱动</source>
        <translation>GDAL has no GeoPackage driver</translation>
    </message>
    <message>
        <source>EPSG:%1 不是已知的坐标系</source>
        <translation>EPSG:%1 is not a known coordinate system</translation>
    </message>
    <message>
        <source>无法替换 %1</source>
        <translation>cannot replace %1</translation>
    </message>
    <message>
        <source>无法创建 %1</source>
        <translation>cannot create %1</translation>
    </message>
    <message>
        <source>无法创建 %1 的图层</source>
        <translation>cannot create the layers of %1</translation>
    </message>
    <message>
        <source>无法定义 %1 的字段</source>
        <translation>cannot define the fields of %1</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>cannot write %1</translation>
    </message>
</context>
<context>
    <name>GeoTiffExport</name>
    <message>
        <source>%1：没有可写入的网格</source>
        <translation>%1: no grid to write</translation>
    </message>
    <message>
        <source>EPSG:%1 不是已知的坐标系</source>
        <translation>EPSG:%1 is not a known coordinate system</translation>
    </message>
    <message>
        <source>GDAL 没有 GeoTIFF 驱动</source>
        <translation>GDAL has no GeoTIFF driver</translation>
    </message>
    <message>
        <source>无法替换 %1</source>
        <translation>cannot replace %1</translation>
    </message>
    <message>
        <source>无法写入 %1%2</source>
        <translation>cannot write %1%2</translation>
    </message>
</context>
<context>
    <name>GisExport</name>
    <message>
        <source>项目中没有测点坐标（请先导入坐标）</source>
        <translation>the project has no station coordinates (import them first)</translation>
    </message>
    <message>
        <source>地图上没有任何测点保存了模型（请先反演测线）</source>
        <translation>no station on the map has a stored model (invert the lines first)</translation>
    </message>
    <message>
        <source>高程切片需要测点高程，而坐标中没有高程</source>
        <translation>elevation slices need station elevations, and the coordinates have none</translation>
    </message>
    <message>
        <source>覆盖测点的栅格过大，请选择更大的网格单元</source>
        <translation>the raster over the stations would be too large; choose a larger cell</translation>
    </message>
</context>
<context>
    <name>Graph_IsoLine</name>
    <message>
        <source>视电阻率剖面图</source>
        <translation type="vanished">Apparent resistivity section</translation>
    </message>
    <message>
        <source>视电阻率剖面图（变换结果，非反演模型）</source>
        <translation>Apparent resistivity section (a transform, not a model)</translation>
    </message>
    <message>
        <source>测点 (m)</source>
        <translation>Station (m)</translation>
    </message>
    <message>
        <source>高程 (m)</source>
        <translation>Elevation (m)</translation>
    </message>
    <message>
        <source>深度 (m)</source>
        <translation>Depth (m)</translation>
    </message>
    <message>
        <source>视电阻率 (Ω·m)</source>
        <translation>Apparent resistivity (Ω·m)</translation>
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
    <name>LineModelExport</name>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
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
        <translation type="vanished">Processing stations… (%1/%2)</translation>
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
    <message>
        <source>物理反演设置</source>
        <translation>Physical inversion settings</translation>
    </message>
    <message>
        <source>物理反演设置：线圈、层数、最大深度、噪声下限、横向约束</source>
        <translation>Physical inversion settings: loops, layers, maximum depth, noise floor, lateral constraint</translation>
    </message>
    <message>
        <source>物理反演当前测线</source>
        <translation>Invert the current line (physical)</translation>
    </message>
    <message>
        <source>对最后双击的测线进行物理反演（层状模型），结果保存在工程文件中</source>
        <translation>Invert the last double-clicked line for a layered earth model; the results are saved in the project file</translation>
    </message>
    <message>
        <source>物理反演</source>
        <translation>Physical inversion</translation>
    </message>
    <message>
        <source>请先双击一条测线。</source>
        <translation>Double-click a line first.</translation>
    </message>
    <message>
        <source>物理反演失败：%1</source>
        <translation>Physical inversion failed: %1</translation>
    </message>
    <message>
        <source>物理反演已取消，已保存 %1 个测点的新模型</source>
        <translation>Physical inversion cancelled; new models of %1 stations saved</translation>
    </message>
    <message>
        <source>物理反演完成：%1 个测点</source>
        <translation>Physical inversion done: %1 stations</translation>
    </message>
    <message>
        <source>，%1 个测点数据不足未反演</source>
        <translation type="vanished">, %1 stations not inverted for lack of data</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation type="vanished">Cannot write %1</translation>
    </message>
    <message>
        <source>物理反演模型导出失败：%1</source>
        <translation>Exporting the physical inversion model failed: %1</translation>
    </message>
    <message>
        <source>已导出物理反演模型：%1</source>
        <translation>Physical inversion model exported: %1</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>未保存的修改</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <source>%1 有未保存的修改。
是否保存这些修改？</source>
        <translation>%1 has unsaved changes.
Save them?</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>保存图像</source>
        <translation>Save figure</translation>
    </message>
    <message>
        <source>没有显示的图像</source>
        <translation>No figure is shown</translation>
    </message>
    <message>
        <source>检查文件…</source>
        <translation>Checking the file…</translation>
    </message>
    <message>
        <source>备份…</source>
        <translation>Backing up…</translation>
    </message>
    <message>
        <source>处理测点 %1/%2</source>
        <translation>Processing station %1/%2</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>无法保存屏蔽的通道：%1</source>
        <translation type="vanished">Cannot save the masked channels: %1</translation>
    </message>
    <message>
        <source>测点 %1 的物理反演失败：%2</source>
        <translation>Physical inversion of station %1 failed: %2</translation>
    </message>
    <message>
        <source>无法保存测点 %1 的模型：%2</source>
        <translation>Cannot save the model of station %1: %2</translation>
    </message>
    <message>
        <source>测点 %1：%2</source>
        <translation>Station %1: %2</translation>
    </message>
    <message>
        <source>地图</source>
        <translation>Map</translation>
    </message>
    <message>
        <source>物理反演全部测线</source>
        <translation>Invert all lines</translation>
    </message>
    <message>
        <source>对全部测线进行物理反演：逐条测线横向约束，或按测点坐标空间约束（SCI）</source>
        <translation>Physical inversion of all lines: each line laterally constrained, or spatially constrained by the station coordinates (SCI)</translation>
    </message>
    <message>
        <source>无法读取测点坐标：%1</source>
        <translation>Cannot read the station coordinates: %1</translation>
    </message>
    <message>
        <source>一条测线正在反演，请稍候。</source>
        <translation>A line is being inverted; please wait.</translation>
    </message>
    <message>
        <source>请先打开工程。</source>
        <translation>Open a project first.</translation>
    </message>
    <message>
        <source>空间约束反演（SCI）把全部测线的测点放在一个系统中，每个测点与地图上的自然邻点（Delaunay 三角网）约束，需要全部测点的坐标。

是：空间约束（SCI）
否：逐条测线横向约束</source>
        <translation>The spatially constrained inversion (SCI) puts the stations of all lines into one system and ties each station to its natural neighbours on the map (Delaunay triangulation); it needs the coordinates of every station.

Yes: spatially constrained (SCI)
No: each line laterally constrained</translation>
    </message>
    <message>
        <source>空间约束反演需要每个测点的坐标：%1 个测点没有坐标。请先导入测点坐标文件，或选择逐条测线反演。</source>
        <translation>The spatially constrained inversion needs the coordinates of every station: %1 stations have none. Import a station coordinates file first, or invert line by line.</translation>
    </message>
    <message>
        <source>没有可以反演的测点（数据不足或测线未启用）。</source>
        <translation>No station can be inverted (too few usable gates, or the lines are not in use).</translation>
    </message>
    <message>
        <source>空间约束反演 %1 条测线…</source>
        <translation>Spatially constrained inversion of %1 lines…</translation>
    </message>
    <message>
        <source>逐条反演 %1 条测线…</source>
        <translation>Inverting %1 lines one by one…</translation>
    </message>
    <message>
        <source>物理反演完成：%1 条测线，%2 个测点</source>
        <translation>Physical inversion finished: %1 lines, %2 stations</translation>
    </message>
    <message>
        <source>，%1 个测点没有得到模型（%2）</source>
        <translation>, %1 stations got no model (%2)</translation>
    </message>
    <message>
        <source>，%1 个测点的关断波形不可用，改用设置的斜坡</source>
        <translation>, %1 stations without a usable recorded turn-off used the settings&apos; ramp</translation>
    </message>
    <message>
        <source>地形校正</source>
        <translation>Terrain correction</translation>
    </message>
    <message>
        <source>重新处理测点</source>
        <translation>Reprocess station</translation>
    </message>
    <message>
        <source>测点 %1 未能重新处理：勾选的记录没有可叠加的数据，通道值保持不变。</source>
        <translation>Station %1 could not be reprocessed: the ticked recordings hold no data to stack. The channel values are unchanged.</translation>
    </message>
</context>
<context>
    <name>MapSlice</name>
    <message>
        <source>请至少给出一个切片（米，用逗号分隔）</source>
        <translation>give at least one slice (m, separated by commas)</translation>
    </message>
    <message>
        <source>“%1”不是数值</source>
        <translation>&quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>深度 %1 米小于 0</source>
        <translation>depth %1 m is below 0</translation>
    </message>
    <message>
        <source>%1 米给出了两次</source>
        <translation>%1 m is given twice</translation>
    </message>
</context>
<context>
    <name>MapSliceView</name>
    <message>
        <source>东坐标 (m)</source>
        <translation>Easting (m)</translation>
    </message>
    <message>
        <source>北坐标 (m)</source>
        <translation>Northing (m)</translation>
    </message>
    <message>
        <source>电阻率 (Ω·m)</source>
        <translation>Resistivity (Ω·m)</translation>
    </message>
    <message>
        <source>地图切片</source>
        <translation>map slice</translation>
    </message>
    <message>
        <source>地表以下深度</source>
        <translation>Depth below surface</translation>
    </message>
    <message>
        <source>高程</source>
        <translation>Elevation</translation>
    </message>
    <message>
        <source>遮蔽距离</source>
        <translation>Mask distance</translation>
    </message>
    <message>
        <source>深度 %1 m</source>
        <translation>Depth %1 m</translation>
    </message>
    <message>
        <source>高程 %1 m</source>
        <translation>Elevation %1 m</translation>
    </message>
    <message>
        <source>地图（工程中没有测点坐标）</source>
        <translation>Map (the project has no station coordinates)</translation>
    </message>
    <message>
        <source>地表以下 %1 m 的电阻率（%2 / %3 个测点有值）</source>
        <translation>Resistivity %1 m below the surface (%2 of %3 stations have a value)</translation>
    </message>
    <message>
        <source>高程 %1 m 的电阻率（%2 / %3 个测点有值）</source>
        <translation>Resistivity at elevation %1 m (%2 of %3 stations have a value)</translation>
    </message>
    <message>
        <source>东 %1 m  北 %2 m</source>
        <translation>E %1 m  N %2 m</translation>
    </message>
    <message>
        <source>  测线 %1 测点 %2</source>
        <translation>  line %1 station %2</translation>
    </message>
    <message>
        <source>  电阻率 %1 Ω·m</source>
        <translation>  resistivity %1 Ω·m</translation>
    </message>
</context>
<context>
    <name>MapStations</name>
    <message>
        <source>项目文件未打开</source>
        <translation>the project file is not open</translation>
    </message>
</context>
<context>
    <name>MisfitProfilePlot</name>
    <message>
        <source>拟合差 χ</source>
        <translation>Misfit χ</translation>
    </message>
    <message>
        <source>χ = 1（目标）</source>
        <translation>χ = 1 (target)</translation>
    </message>
    <message>
        <source>收敛</source>
        <translation>converged</translation>
    </message>
    <message>
        <source>未收敛（迭代上限或停滞）</source>
        <translation>not converged (iteration limit or stalled)</translation>
    </message>
    <message>
        <source>未保存</source>
        <translation>unsaved</translation>
    </message>
    <message>
        <source>测点 %1</source>
        <translation>Station %1</translation>
    </message>
    <message>
        <source>没有模型</source>
        <translation>no model</translation>
    </message>
    <message>
        <source>未保存的模型</source>
        <translation>unsaved model</translation>
    </message>
    <message>
        <source>测点 (m)</source>
        <translation>Station (m)</translation>
    </message>
</context>
<context>
    <name>ModelSectionPlot</name>
    <message>
        <source>高程 (m)</source>
        <translation>Elevation (m)</translation>
    </message>
    <message>
        <source>电阻率 (Ω·m)</source>
        <translation>Resistivity (Ω·m)</translation>
    </message>
    <message>
        <source>物理反演模型剖面（该测线尚无模型）</source>
        <translation>Physical inversion model section (no models for this line yet)</translation>
    </message>
    <message>
        <source>物理反演模型剖面（%1 个测点的模型已过期，需重新反演）</source>
        <translation>Physical inversion model section (the models of %1 stations are out of date and need a new inversion)</translation>
    </message>
    <message>
        <source>物理反演模型剖面</source>
        <translation>Physical inversion model section</translation>
    </message>
</context>
<context>
    <name>ModelSectionRenderer</name>
    <message>
        <source>测点</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>深度 (m)</source>
        <translation>Depth (m)</translation>
    </message>
    <message>
        <source>电阻率 (Ω·m)</source>
        <translation>Resistivity (Ω·m)</translation>
    </message>
    <message>
        <source>高程 (m)</source>
        <translation>Elevation (m)</translation>
    </message>
</context>
<context>
    <name>NumberField</name>
    <message>
        <source>%1：请输入数值。</source>
        <translation>%1: enter a number.</translation>
    </message>
</context>
<context>
    <name>PhysicalInversionController</name>
    <message>
        <source>请先双击一条测线。</source>
        <translation>Double-click a line first.</translation>
    </message>
    <message>
        <source>上一次反演仍在进行。</source>
        <translation>The previous inversion is still running.</translation>
    </message>
    <message>
        <source>物理反演设置无效：%1</source>
        <translation>The physical inversion settings are not valid: %1</translation>
    </message>
    <message>
        <source>测点 %1：%2</source>
        <translation>Station %1: %2</translation>
    </message>
    <message>
        <source>该测线没有可反演的测点。</source>
        <translation>This line has no stations that can be inverted.</translation>
    </message>
    <message>
        <source>物理反演</source>
        <translation>Physical inversion</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>横向约束反演：%1 个测点，第 %2 次迭代，拟合差 %3</source>
        <translation>Laterally constrained inversion: %1 stations, iteration %2, misfit %3</translation>
    </message>
    <message>
        <source>横向约束反演：%1 个测点，正在计算第 1 次迭代…</source>
        <translation>Laterally constrained inversion: %1 stations, computing iteration 1…</translation>
    </message>
    <message>
        <source>单点反演：已完成 %1/%2 个测点</source>
        <translation>Station-by-station inversion: %1 of %2 stations done</translation>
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
    <name>QContourPlot</name>
    <message>
        <source>视电阻率 (Ω·m)</source>
        <translation>Apparent resistivity (Ω·m)</translation>
    </message>
    <message>
        <source>电阻率 (Ω·m)</source>
        <translation>Resistivity (Ω·m)</translation>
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
    <name>ResidualPlot</name>
    <message>
        <source>时间 (µs)</source>
        <translation type="vanished">Time (µs)</translation>
    </message>
    <message>
        <source>归一化残差：该测点没有物理模型</source>
        <translation>Normalised residuals: the station has no physical model</translation>
    </message>
    <message>
        <source>归一化残差：模型没有可用的门</source>
        <translation>Normalised residuals: the model has no usable gates</translation>
    </message>
    <message>
        <source>归一化残差 (d−f)/σ，χ = %1</source>
        <translation>Normalised residuals (d−f)/σ, χ = %1</translation>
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
    <message>
        <source>时间(us)\点号(m)</source>
        <translation>Time(us)\Station(m)</translation>
    </message>
</context>
<context>
    <name>StationCoordinateCsv</name>
    <message>
        <source>第二个坐标系行（第一个在第 %1 行）</source>
        <translation>a second coordinate system line (the first is line %1)</translation>
    </message>
    <message>
        <source>“%1”不是 EPSG 代码（EPSG:N）</source>
        <translation>&quot;%1&quot; is not an EPSG code (EPSG:N)</translation>
    </message>
    <message>
        <source>表头必须是“%1”</source>
        <translation>the header must be &quot;%1&quot;</translation>
    </message>
    <message>
        <source>有 %1 个字段，应为 %2 个（%3）</source>
        <translation>%1 fields, %2 expected (%3)</translation>
    </message>
    <message>
        <source>东坐标“%1”不是数值</source>
        <translation>easting &quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>北坐标“%1”不是数值</source>
        <translation>northing &quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>高程“%1”不是数值</source>
        <translation>elevation &quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>测线 %1 测点 %2 出现两次（第一次在第 %3 行）</source>
        <translation>line %1 station %2 is given twice (first on line %3)</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>没有坐标系：请给出“# crs: EPSG:N”行或 --crs EPSG:N</source>
        <translation>no coordinate system: give a &quot;# crs: EPSG:N&quot; line or --crs EPSG:N</translation>
    </message>
    <message>
        <source>--crs：%1</source>
        <translation>--crs: %1</translation>
    </message>
    <message>
        <source>文件中没有测点坐标</source>
        <translation>the file holds no station coordinates</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>工程中没有测点坐标</source>
        <translation>the project has no station coordinates</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>第 %1 行：%2</source>
        <translation>line %1: %2</translation>
    </message>
</context>
<context>
    <name>StationCoordinateStore</name>
    <message>
        <source>项目文件无法保存坐标：%1</source>
        <translation>the project file cannot hold coordinates: %1</translation>
    </message>
    <message>
        <source>项目文件未打开</source>
        <translation>the project file is not open</translation>
    </message>
    <message>
        <source>无法读取坐标系：%1</source>
        <translation>cannot read the coordinate system: %1</translation>
    </message>
    <message>
        <source>无法读取测点坐标：%1</source>
        <translation>cannot read the station coordinates: %1</translation>
    </message>
    <message>
        <source>未给出坐标系</source>
        <translation>no coordinate system given</translation>
    </message>
    <message>
        <source>测点 %1：没有有效坐标</source>
        <translation>point %1: no valid coordinate</translation>
    </message>
    <message>
        <source>测点 %1 给出了两次</source>
        <translation>point %1 given twice</translation>
    </message>
    <message>
        <source>无法替换坐标：%1</source>
        <translation>cannot replace the coordinates: %1</translation>
    </message>
</context>
<context>
    <name>StationModelOverlay</name>
    <message>
        <source>层状模型  拟合差 χ = %1  DOI = %2 m</source>
        <translation type="vanished">Layered model  misfit χ = %1  DOI = %2 m</translation>
    </message>
    <message>
        <source>（模型已过期）</source>
        <translation type="vanished"> (model out of date)</translation>
    </message>
    <message>
        <source>χ = %1  DOI %2 m</source>
        <translation>χ = %1  DOI %2 m</translation>
    </message>
    <message>
        <source>模型已过期  %1</source>
        <translation>Stale model  %1</translation>
    </message>
    <message>
        <source>层状模型  %1</source>
        <translation>Layered model  %1</translation>
    </message>
    <message>
        <source>  斜坡 %1 µs（设置）</source>
        <translation>  ramp %1 µs (settings)</translation>
    </message>
    <message>
        <source>  阶跃关断</source>
        <translation>  step turn-off</translation>
    </message>
    <message>
        <source>  斜坡 %1 µs</source>
        <translation>  ramp %1 µs</translation>
    </message>
</context>
<context>
    <name>StationRenameCommand</name>
    <message>
        <source>修改点号 %1 → %2</source>
        <translation>Rename station %1 → %2</translation>
    </message>
</context>
<context>
    <name>StationUseCommand</name>
    <message>
        <source>启用测点 %1</source>
        <translation>Switch on station %1</translation>
    </message>
    <message>
        <source>停用测点 %1</source>
        <translation>Switch off station %1</translation>
    </message>
</context>
<context>
    <name>SurveyBrowser</name>
    <message>
        <source>%1线 %2点</source>
        <translation>Line %1, station %2</translation>
    </message>
</context>
<context>
    <name>SurveyDocument</name>
    <message>
        <source>保存失败：无法写入测线 %1 的数据，修改仍保留在屏幕上。</source>
        <translation>Save failed: the data of line %1 could not be written. The edits are still on the screen.</translation>
    </message>
    <message>
        <source>保存失败：无法写入测点 %1 的数据，修改仍保留在屏幕上。</source>
        <translation>Save failed: the data of station %1 could not be written. The edits are still on the screen.</translation>
    </message>
    <message>
        <source>无法保存屏蔽的通道：%1</source>
        <translation>Cannot save the masked channels: %1</translation>
    </message>
</context>
<context>
    <name>SurveyMap</name>
    <message>
        <source>没有打开的项目</source>
        <translation>no open project</translation>
    </message>
</context>
<context>
    <name>SurveyStations</name>
    <message>
        <source>无法读取测线：%1</source>
        <translation>cannot read the lines: %1</translation>
    </message>
    <message>
        <source>无法读取测点：%1</source>
        <translation>cannot read the stations: %1</translation>
    </message>
    <message>
        <source>工程中没有测线 %1</source>
        <translation>no line %1 in the project</translation>
    </message>
    <message>
        <source>测线 %1 有两个测点 %2</source>
        <translation>line %1 has two stations %2</translation>
    </message>
    <message>
        <source>测线 %1 没有测点 %2</source>
        <translation>line %1 has no station %2</translation>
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
    <message>
        <source>DOI 以下（数据不再约束模型）</source>
        <translation>below the DOI (not constrained by the data)</translation>
    </message>
</context>
<context>
    <name>VtkColumnsExport</name>
    <message>
        <source>%1 没有柱宽</source>
        <translation>no column width for %1</translation>
    </message>
    <message>
        <source>地图上没有任何测点有模型</source>
        <translation>no station on the map has a model</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>cannot write %1: %2</translation>
    </message>
</context>
<context>
    <name>orova-batch</name>
    <message>
        <source>测线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>测深文件</source>
        <translation>Sounding file</translation>
    </message>
</context>
</TS>
